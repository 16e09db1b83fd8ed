/*
 * Implements DecodeError. It holds a description of why decoding failed and a stack of (message,
 * field) pairs naming where, both kept in a Details object behind a unique_ptr. Named factories
 * build the descriptions, some of which include the offending value. push appends one pair for
 * each enclosing field the error passes out of, innermost first. operator<< prints a fixed prefix,
 * then each pair as message.field:, then the description.
 */
#include "media_common/decode_error.hpp"

#include <ostream>
#include <sstream>

namespace media::common {

DecodeError::DecodeError(std::string description)
    : details_(std::make_unique<Details>(Details{std::move(description), {}})) {}

// Copying deep-copies the Details, so a copy's stack then grows independently of the original's.
DecodeError::DecodeError(const DecodeError& other) : details_(std::make_unique<Details>(*other.details_)) {}

// The new Details is built from *other before the old one is released, so self-assignment leaves
// the value unchanged.
DecodeError& DecodeError::operator=(const DecodeError& other) {
  details_ = std::make_unique<Details>(*other.details_);
  return *this;
}

const std::string& DecodeError::description() const { return details_->description; }

const std::vector<std::pair<std::string, std::string>>& DecodeError::stack() const { return details_->stack; }

// Two errors are equal when their descriptions match and their stacks match pair by pair, in
// order.
bool operator==(const DecodeError& a, const DecodeError& b) {
  return a.description() == b.description() && a.stack() == b.stack();
}

DecodeError DecodeError::invalid_varint() { return DecodeError("invalid varint"); }

DecodeError DecodeError::invalid_key_value(std::uint64_t key) {
  return DecodeError("invalid key value: " + std::to_string(key));
}

DecodeError DecodeError::invalid_wire_type_value(std::uint64_t wire_type) {
  return DecodeError("invalid wire type value: " + std::to_string(wire_type));
}

DecodeError DecodeError::invalid_tag_value_zero() { return DecodeError("invalid tag value: 0"); }

// Both wire types print by name through WireType's operator<<, e.g. "invalid wire type: Varint
// (expected ThirtyTwoBit)".
DecodeError DecodeError::invalid_wire_type(wire::WireType found, wire::WireType expected) {
  std::ostringstream text;
  text << "invalid wire type: " << found << " (expected " << expected << ")";
  return DecodeError(std::move(text).str());
}

DecodeError DecodeError::buffer_underflow() { return DecodeError("buffer underflow"); }

DecodeError DecodeError::delimited_length_exceeded() { return DecodeError("delimited length exceeded"); }

DecodeError DecodeError::recursion_limit_reached() { return DecodeError("recursion limit reached"); }

DecodeError DecodeError::unexpected_end_group_tag() { return DecodeError("unexpected end group tag"); }

DecodeError DecodeError::invalid_utf8() { return DecodeError("invalid string value: data is not UTF-8 encoded"); }

// Appends to the end, so the first pair pushed (the innermost field) stays at index 0.
void DecodeError::push(std::string_view message, std::string_view field) {
  details_->stack.emplace_back(std::string(message), std::string(field));
}

std::string DecodeError::to_string() const {
  std::ostringstream text;
  text << *this;
  return std::move(text).str();
}

// Pairs print in stack order, innermost first, each followed by ": ". With an empty stack the
// description follows the prefix directly.
std::ostream& operator<<(std::ostream& out, const DecodeError& error) {
  out << "failed to decode Protobuf message: ";
  for (const auto& [message, field] : error.stack()) {
    out << message << '.' << field << ": ";
  }
  return out << error.description();
}

}  // namespace media::common
