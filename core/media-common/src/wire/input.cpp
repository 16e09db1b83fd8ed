#include "media_common/wire/input.hpp"

#include "media_common/wire/varint.hpp"

namespace media::common::wire {
namespace {

// A key varint that is a valid key.
bool is_valid_key(std::uint64_t key) { return key <= 0xffff'ffffu && (key & 0x07) <= 5 && (key >> 3) != 0; }

}  // namespace

Input::Parsed Input::parse_varint(const std::uint8_t* pos, const std::uint8_t* end) {
  // With ten bytes left no byte needs its own bounds check, and the loop
  // unrolls: a negative int32 takes all ten.
  const bool whole = end - pos >= static_cast<std::ptrdiff_t>(kMaxVarintLen);
  std::uint64_t value = 0;
#pragma GCC unroll 10
  for (std::size_t i = 0; i < kMaxVarintLen; ++i) {
    if (!whole && pos + i == end) {
      return {0, nullptr};
    }
    const std::uint8_t byte = pos[i];
    if (i == kMaxVarintLen - 1 && byte > 1) {
      return {0, nullptr};
    }
    value |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * i);
    if (byte < 0x80) {
      return {value, pos + i + 1};
    }
  }
  return {0, nullptr};  // unreachable: the tenth byte either ends the varint or fails above
}

Input::Parsed Input::parse_key(const std::uint8_t* pos, const std::uint8_t* end) {
  const Parsed key = parse_varint(pos, end);
  if (key.next == nullptr || !is_valid_key(key.value)) {
    return {0, nullptr};
  }
  return key;
}

DecodeError Input::key_error_at(const std::uint8_t* pos, const std::uint8_t* end) {
  const Parsed key = parse_varint(pos, end);
  if (key.next == nullptr) {
    return DecodeError::invalid_varint();
  }
  if (key.value > 0xffff'ffffu) {
    return DecodeError::invalid_key_value(key.value);
  }
  if ((key.value & 0x07) > 5) {
    return DecodeError::invalid_wire_type_value(key.value & 0x07);
  }
  return DecodeError::invalid_tag_value_zero();
}

DecodeError Input::length_delimited_error_at(const std::uint8_t* pos, const std::uint8_t* end) {
  return parse_varint(pos, end).next == nullptr ? DecodeError::invalid_varint() : DecodeError::buffer_underflow();
}

MergeResult Input::advance(std::uint64_t count) {
  if (count > remaining()) {
    return std::unexpected(DecodeError::buffer_underflow());
  }
  pos_ += count;
  return {};
}

MergeResult Input::skip_here(std::uint32_t number, WireType wire_type, std::uint32_t budget) {
  if (budget == 0) {
    return std::unexpected(DecodeError::recursion_limit_reached());
  }
  switch (wire_type) {
    case WireType::Varint: {
      std::uint64_t value;
      if (!next_varint(value)) {
        return std::unexpected(DecodeError::invalid_varint());
      }
      return {};
    }
    case WireType::SixtyFourBit:
      return advance(8);
    case WireType::ThirtyTwoBit:
      return advance(4);
    case WireType::LengthDelimited: {
      std::uint64_t len;
      if (!next_varint(len)) {
        return std::unexpected(DecodeError::invalid_varint());
      }
      return advance(len);
    }
    case WireType::StartGroup:
      for (;;) {
        Key key;
        if (!next_key(key)) {
          return std::unexpected(key_error());
        }
        if (key.wire_type == WireType::EndGroup) {
          if (key.number != number) {
            return std::unexpected(DecodeError::unexpected_end_group_tag());
          }
          return {};
        }
        if (auto skipped = skip_here(key.number, key.wire_type, budget - 1); !skipped) {
          return skipped;
        }
      }
    case WireType::EndGroup:
      return std::unexpected(DecodeError::unexpected_end_group_tag());
  }
  return {};
}

}  // namespace media::common::wire
