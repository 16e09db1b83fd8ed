#pragma once

// The proto3 codecs of the scalar field kinds, shared by every message:
//   merge_<kind>(wire_type, input, value)   reads one occurrence; a later one replaces
//                                           the value (bytes too: they never append);
//   write_<kind>_field(end, number, value)  writes the field just before `end`, nothing at
//                                           its default, and returns its start (see output.hpp);
//   <kind>_field_len(number, value)         the bytes that write_<kind>_field writes.
// Decoding a declared field with another wire type fails with
// "invalid wire type: <found> (expected <required>)".

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "media_common/decode_error.hpp"
#include "media_common/wire/input.hpp"
#include "media_common/wire/output.hpp"
#include "media_common/wire/utf8.hpp"
#include "media_common/wire/varint.hpp"

namespace media::common::wire {

// An enum of this package: any signed 32-bit value, named or not.
template <class E>
concept Int32Enum = std::is_enum_v<E> && std::same_as<std::underlying_type_t<E>, std::int32_t>;

[[nodiscard, gnu::cold]] inline MergeResult wrong_wire_type(WireType found, WireType required) {
  return std::unexpected(DecodeError::invalid_wire_type(found, required));
}

// Reads a varint field (wire type Varint) and hands its value to set(value).
template <class Set>
[[nodiscard]] MergeResult merge_varint(WireType wire_type, Input& input, Set set) {
  if (wire_type != WireType::Varint) [[unlikely]] {
    return wrong_wire_type(wire_type, WireType::Varint);
  }
  std::uint64_t value;
  if (!input.next_varint(value)) [[unlikely]] {
    return std::unexpected(DecodeError::invalid_varint());
  }
  set(value);
  return {};
}

// Reads a length-delimited field and hands its bytes to set(bytes), which
// may still fail.
template <class Set>
[[nodiscard]] MergeResult merge_length_delimited(WireType wire_type, Input& input, Set set) {
  if (wire_type != WireType::LengthDelimited) [[unlikely]] {
    return wrong_wire_type(wire_type, WireType::LengthDelimited);
  }
  std::span<const std::uint8_t> bytes;
  if (!input.next_length_delimited(bytes)) [[unlikely]] {
    return std::unexpected(input.length_delimited_error());
  }
  return set(bytes);
}

// --- text (UTF-8) and bytes ---

// On any failure the text is left empty; "invalid string value: data is not
// UTF-8 encoded" when the bytes are not UTF-8.
[[nodiscard]] inline MergeResult merge_text(WireType wire_type, Input& input, std::string& value) {
  auto merged = merge_length_delimited(wire_type, input, [&value](std::span<const std::uint8_t> bytes) -> MergeResult {
    if (!is_utf8(bytes)) [[unlikely]] {
      return std::unexpected(DecodeError::invalid_utf8());
    }
    // Not assign(): that checks for overlap and calls memcpy even for the
    // few bytes of a short text.
    value.resize_and_overwrite(bytes.size(), [bytes](char* data, std::size_t /*room*/) {
      copy_bytes(reinterpret_cast<std::uint8_t*>(data), bytes);
      return bytes.size();
    });
    return {};
  });
  if (!merged) [[unlikely]] {
    value.clear();
  }
  return merged;
}

[[nodiscard]] inline MergeResult merge_bytes(WireType wire_type, Input& input, std::vector<std::uint8_t>& value) {
  return merge_length_delimited(wire_type, input, [&value](std::span<const std::uint8_t> bytes) -> MergeResult {
    value.assign(bytes.begin(), bytes.end());
    return {};
  });
}

[[nodiscard]] inline std::size_t bytes_field_len(std::uint32_t number, std::span<const std::uint8_t> value) {
  return value.empty() ? 0 : length_delimited_field_len(number, value.size());
}

inline std::uint8_t* write_bytes_field(std::uint8_t* end, std::uint32_t number, std::span<const std::uint8_t> value) {
  if (value.empty()) {
    return end;
  }
  return write_key(write_length_delimited(end, value), number, WireType::LengthDelimited);
}

[[nodiscard]] inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

[[nodiscard]] inline std::size_t text_field_len(std::uint32_t number, std::string_view value) {
  return bytes_field_len(number, as_bytes(value));
}

inline std::uint8_t* write_text_field(std::uint8_t* end, std::uint32_t number, std::string_view value) {
  return write_bytes_field(end, number, as_bytes(value));
}

// --- float (32-bit, bits unchanged) ---

[[nodiscard]] inline MergeResult merge_float(WireType wire_type, Input& input, float& value) {
  if (wire_type != WireType::ThirtyTwoBit) [[unlikely]] {
    return wrong_wire_type(wire_type, WireType::ThirtyTwoBit);
  }
  std::uint32_t bits;
  if (!input.next_fixed32(bits)) [[unlikely]] {
    return std::unexpected(DecodeError::buffer_underflow());
  }
  value = std::bit_cast<float>(bits);
  return {};
}

// Message equality compares floats by their bits: NaN equals itself, 0.0 and
// -0.0 differ, as on the wire.
[[nodiscard]] inline bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Whether a float field is left out: when it compares equal to 0.0, both
// zeros; NaN is written. Tested on the bits, which is cheaper than a float
// comparison.
[[nodiscard]] inline bool is_zero(float value) { return (std::bit_cast<std::uint32_t>(value) << 1) == 0; }

[[nodiscard]] inline std::size_t float_field_len(std::uint32_t number, float value) {
  return is_zero(value) ? 0 : key_len(number) + 4;
}

inline std::uint8_t* write_float_field(std::uint8_t* end, std::uint32_t number, float value) {
  if (is_zero(value)) {
    return end;
  }
  return write_key(write_fixed32(end, std::bit_cast<std::uint32_t>(value)), number, WireType::ThirtyTwoBit);
}

// --- varint kinds: int32 and enums (low 32 bits, signed), uint32 (low 32
// bits), bool (any non-zero 64-bit value is true) ---

[[nodiscard]] inline MergeResult merge_int32(WireType wire_type, Input& input, std::int32_t& value) {
  return merge_varint(wire_type, input, [&value](std::uint64_t raw) {
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
  });
}

[[nodiscard]] inline MergeResult merge_uint32(WireType wire_type, Input& input, std::uint32_t& value) {
  return merge_varint(wire_type, input, [&value](std::uint64_t raw) { value = static_cast<std::uint32_t>(raw); });
}

[[nodiscard]] inline MergeResult merge_bool(WireType wire_type, Input& input, bool& value) {
  return merge_varint(wire_type, input, [&value](std::uint64_t raw) { value = raw != 0; });
}

template <Int32Enum E>
[[nodiscard]] MergeResult merge_enum(WireType wire_type, Input& input, E& value) {
  return merge_varint(wire_type, input, [&value](std::uint64_t raw) {
    value = static_cast<E>(static_cast<std::int32_t>(static_cast<std::uint32_t>(raw)));
  });
}

// A negative int32 takes ten bytes after the key.
[[nodiscard]] inline std::size_t int32_field_len(std::uint32_t number, std::int32_t value) {
  if (value == 0) {
    return 0;
  }
  return key_len(number) + (value < 0 ? kMaxVarintLen : varint_len(static_cast<std::uint64_t>(value)));
}

inline std::uint8_t* write_int32_field(std::uint8_t* end, std::uint32_t number, std::int32_t value) {
  if (value == 0) {
    return end;
  }
  end = value < 0 ? write_negative_int32(end, value) : write_varint(end, static_cast<std::uint64_t>(value));
  return write_key(end, number, WireType::Varint);
}

[[nodiscard]] inline std::size_t uint32_field_len(std::uint32_t number, std::uint32_t value) {
  return value == 0 ? 0 : key_len(number) + varint_len(value);
}

inline std::uint8_t* write_uint32_field(std::uint8_t* end, std::uint32_t number, std::uint32_t value) {
  if (value == 0) {
    return end;
  }
  return write_key(write_varint(end, value), number, WireType::Varint);
}

[[nodiscard]] inline std::size_t bool_field_len(std::uint32_t number, bool value) {
  return value ? key_len(number) + 1 : 0;
}

inline std::uint8_t* write_bool_field(std::uint8_t* end, std::uint32_t number, bool value) {
  if (!value) {
    return end;
  }
  *--end = 1;
  return write_key(end, number, WireType::Varint);
}

template <Int32Enum E>
[[nodiscard]] std::size_t enum_field_len(std::uint32_t number, E value) {
  return int32_field_len(number, static_cast<std::int32_t>(value));
}

template <Int32Enum E>
std::uint8_t* write_enum_field(std::uint8_t* end, std::uint32_t number, E value) {
  return write_int32_field(end, number, static_cast<std::int32_t>(value));
}

}  // namespace media::common::wire
