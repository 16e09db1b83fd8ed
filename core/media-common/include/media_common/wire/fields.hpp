#pragma once

// The proto3 codecs of the scalar field kinds, shared by every message:
//   merge_<kind>(wire_type, input, value)   reads one occurrence; a later one replaces
//                                           the value (bytes too: they never append);
//   encode_<kind>_field(out, number, value) appends the field, nothing at its default;
//   <kind>_field_len(number, value)         the bytes that encode_<kind>_field appends;
//   write_<kind>_field(at, number, value)   for the fixed-size kinds, the same bytes written
//                                           at `at`, returning the end: several fields can
//                                           be staged in a local array and appended at once.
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

[[nodiscard]] inline MergeResult expect_wire_type(WireType found, WireType required) {
  if (found != required) [[unlikely]] {
    return std::unexpected(DecodeError::invalid_wire_type(found, required));
  }
  return {};
}

// Reads a varint field's value (wire type Varint).
[[nodiscard]] inline std::expected<std::uint64_t, DecodeError> read_varint_field(WireType wire_type, Input& input) {
  if (auto checked = expect_wire_type(wire_type, WireType::Varint); !checked) [[unlikely]] {
    return std::unexpected(std::move(checked).error());
  }
  return input.read_varint();
}

// --- text (UTF-8) and bytes ---

// On any failure the text is left empty; "invalid string value: data is not
// UTF-8 encoded" when the bytes are not UTF-8.
[[nodiscard]] inline MergeResult merge_text(WireType wire_type, Input& input, std::string& value) {
  if (auto checked = expect_wire_type(wire_type, WireType::LengthDelimited); !checked) [[unlikely]] {
    value.clear();
    return checked;
  }
  auto bytes = input.read_length_delimited();
  if (!bytes || !is_utf8(*bytes)) [[unlikely]] {
    value.clear();
    return std::unexpected(bytes ? DecodeError::invalid_utf8() : std::move(bytes).error());
  }
  value.assign(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return {};
}

[[nodiscard]] inline MergeResult merge_bytes(WireType wire_type, Input& input, std::vector<std::uint8_t>& value) {
  if (auto checked = expect_wire_type(wire_type, WireType::LengthDelimited); !checked) [[unlikely]] {
    return checked;
  }
  auto bytes = input.read_length_delimited();
  if (!bytes) [[unlikely]] {
    return std::unexpected(std::move(bytes).error());
  }
  value.assign(bytes->begin(), bytes->end());
  return {};
}

[[nodiscard]] inline std::size_t bytes_field_len(std::uint32_t number, std::span<const std::uint8_t> value) {
  return value.empty() ? 0 : length_delimited_field_len(number, value.size());
}

inline void encode_bytes_field(std::vector<std::uint8_t>& out, std::uint32_t number,
                               std::span<const std::uint8_t> value) {
  if (!value.empty()) {
    put_key(out, number, WireType::LengthDelimited);
    put_length_delimited(out, value);
  }
}

[[nodiscard]] inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

[[nodiscard]] inline std::size_t text_field_len(std::uint32_t number, std::string_view value) {
  return bytes_field_len(number, as_bytes(value));
}

inline void encode_text_field(std::vector<std::uint8_t>& out, std::uint32_t number, std::string_view value) {
  encode_bytes_field(out, number, as_bytes(value));
}

// --- float (32-bit, bits unchanged) ---

[[nodiscard]] inline MergeResult merge_float(WireType wire_type, Input& input, float& value) {
  if (auto checked = expect_wire_type(wire_type, WireType::ThirtyTwoBit); !checked) [[unlikely]] {
    return checked;
  }
  auto bits = input.read_fixed32();
  if (!bits) [[unlikely]] {
    return std::unexpected(std::move(bits).error());
  }
  value = std::bit_cast<float>(*bits);
  return {};
}

// Message equality compares floats by their bits: NaN equals itself, 0.0 and
// -0.0 differ, as on the wire.
[[nodiscard]] inline bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Left out when it compares equal to 0.0: both zeros; NaN is written.
[[nodiscard]] inline std::size_t float_field_len(std::uint32_t number, float value) {
  return value == 0.0f ? 0 : key_len(number) + 4;
}

// At most a five-byte key and four bytes.
inline constexpr std::size_t kMaxFloatFieldLen = kMaxVarintLen / 2 + 4;

inline std::uint8_t* write_float_field(std::uint8_t* at, std::uint32_t number, float value) {
  if (value == 0.0f) {
    return at;
  }
  return write_fixed32(write_key(at, number, WireType::ThirtyTwoBit), std::bit_cast<std::uint32_t>(value));
}

inline void encode_float_field(std::vector<std::uint8_t>& out, std::uint32_t number, float value) {
  if (value != 0.0f) {
    std::uint8_t bytes[kMaxFloatFieldLen];
    out.insert(out.end(), &bytes[0], write_float_field(bytes, number, value));
  }
}

// --- varint kinds: int32 and enums (low 32 bits, signed), uint32 (low 32
// bits), bool (any non-zero 64-bit value is true) ---

[[nodiscard]] inline MergeResult merge_int32(WireType wire_type, Input& input, std::int32_t& value) {
  auto raw = read_varint_field(wire_type, input);
  if (!raw) [[unlikely]] {
    return std::unexpected(std::move(raw).error());
  }
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(*raw));
  return {};
}

[[nodiscard]] inline MergeResult merge_uint32(WireType wire_type, Input& input, std::uint32_t& value) {
  auto raw = read_varint_field(wire_type, input);
  if (!raw) [[unlikely]] {
    return std::unexpected(std::move(raw).error());
  }
  value = static_cast<std::uint32_t>(*raw);
  return {};
}

[[nodiscard]] inline MergeResult merge_bool(WireType wire_type, Input& input, bool& value) {
  auto raw = read_varint_field(wire_type, input);
  if (!raw) [[unlikely]] {
    return std::unexpected(std::move(raw).error());
  }
  value = *raw != 0;
  return {};
}

template <Int32Enum E>
[[nodiscard]] MergeResult merge_enum(WireType wire_type, Input& input, E& value) {
  std::int32_t raw = 0;
  auto merged = merge_int32(wire_type, input, raw);
  if (merged) [[likely]] {
    value = static_cast<E>(raw);
  }
  return merged;
}

// A negative int32 takes ten bytes after the key.
[[nodiscard]] inline std::size_t int32_field_len(std::uint32_t number, std::int32_t value) {
  return value == 0 ? 0 : key_len(number) + varint_len(sign_extend(value));
}

// At most a five-byte key and a ten-byte varint.
inline constexpr std::size_t kMaxInt32FieldLen = kMaxVarintLen / 2 + kMaxVarintLen;

inline std::uint8_t* write_int32_field(std::uint8_t* at, std::uint32_t number, std::int32_t value) {
  if (value == 0) {
    return at;
  }
  return write_varint(write_key(at, number, WireType::Varint), sign_extend(value));
}

inline void encode_int32_field(std::vector<std::uint8_t>& out, std::uint32_t number, std::int32_t value) {
  if (value != 0) {
    std::uint8_t bytes[kMaxInt32FieldLen];
    out.insert(out.end(), &bytes[0], write_int32_field(bytes, number, value));
  }
}

[[nodiscard]] inline std::size_t uint32_field_len(std::uint32_t number, std::uint32_t value) {
  return value == 0 ? 0 : key_len(number) + varint_len(value);
}

inline void encode_uint32_field(std::vector<std::uint8_t>& out, std::uint32_t number, std::uint32_t value) {
  if (value != 0) {
    put_key(out, number, WireType::Varint);
    put_varint(out, value);
  }
}

[[nodiscard]] inline std::size_t bool_field_len(std::uint32_t number, bool value) {
  return value ? key_len(number) + 1 : 0;
}

inline void encode_bool_field(std::vector<std::uint8_t>& out, std::uint32_t number, bool value) {
  if (value) {
    put_key(out, number, WireType::Varint);
    out.push_back(1);
  }
}

template <Int32Enum E>
[[nodiscard]] std::size_t enum_field_len(std::uint32_t number, E value) {
  return int32_field_len(number, static_cast<std::int32_t>(value));
}

template <Int32Enum E>
void encode_enum_field(std::vector<std::uint8_t>& out, std::uint32_t number, E value) {
  encode_int32_field(out, number, static_cast<std::int32_t>(value));
}

}  // namespace media::common::wire
