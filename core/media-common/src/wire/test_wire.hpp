#pragma once

// Test helpers over the wire core: each read returns its value or its error
// at once (the codec itself uses the paired next_<x>/<x>_error form), and each
// put appends to a growable buffer, for building test inputs.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "media_common/decode_error.hpp"
#include "media_common/wire/input.hpp"
#include "media_common/wire/output.hpp"
#include "media_common/wire/varint.hpp"
#include "media_common/wire/wire_type.hpp"

namespace media::common::testing {

// The errors are those of Input::next_varint, next_key and key_error,
// next_fixed32, next_length_delimited and length_delimited_error.
[[nodiscard]] inline std::expected<std::uint64_t, DecodeError> read_varint(wire::Input& input) {
  std::uint64_t value;
  if (input.next_varint(value)) {
    return value;
  }
  return std::unexpected(DecodeError::invalid_varint());
}

[[nodiscard]] inline std::expected<wire::Key, DecodeError> read_key(wire::Input& input) {
  wire::Key key;
  if (input.next_key(key)) {
    return key;
  }
  return std::unexpected(input.key_error());
}

[[nodiscard]] inline std::expected<std::uint32_t, DecodeError> read_fixed32(wire::Input& input) {
  std::uint32_t value;
  if (input.next_fixed32(value)) {
    return value;
  }
  return std::unexpected(DecodeError::buffer_underflow());
}

[[nodiscard]] inline std::expected<std::span<const std::uint8_t>, DecodeError> read_length_delimited(
    wire::Input& input) {
  std::span<const std::uint8_t> bytes;
  if (input.next_length_delimited(bytes)) {
    return bytes;
  }
  return std::unexpected(input.length_delimited_error());
}

// The bytes of a writer that fills a buffer from its end (see output.hpp),
// appended to `out`.
template <class Write>
void append_written(std::vector<std::uint8_t>& out, Write write) {
  std::uint8_t bytes[wire::kMaxVarintLen];
  std::uint8_t* const end = bytes + wire::kMaxVarintLen;
  out.insert(out.end(), write(end), end);
}

inline void put_varint(std::vector<std::uint8_t>& out, std::uint64_t value) {
  append_written(out, [&](std::uint8_t* end) { return wire::write_varint(end, value); });
}

inline void put_key(std::vector<std::uint8_t>& out, std::uint32_t number, wire::WireType wire_type) {
  append_written(out, [&](std::uint8_t* end) { return wire::write_key(end, number, wire_type); });
}

inline void put_fixed32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  append_written(out, [&](std::uint8_t* end) { return wire::write_fixed32(end, value); });
}

inline void put_length_delimited(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  put_varint(out, bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace media::common::testing
