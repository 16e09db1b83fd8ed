#include "media_common/wire/input.hpp"

#include <bit>
#include <cstring>

#include "media_common/wire/varint.hpp"

namespace media::common::wire {
namespace {

// A key varint that is a valid key.
bool is_valid_key(std::uint64_t key) { return key <= 0xffff'ffffu && (key & 0x07) <= 5 && (key >> 3) != 0; }

// The 7-bit groups of the eight bytes of `word` (their high bits cleared),
// packed into 56 bits: pairs of bytes, then pairs of 14 bits, then of 28.
std::uint64_t pack_groups(std::uint64_t word) {
  word = (word & 0x007f'007f'007f'007fu) | ((word & 0x7f00'7f00'7f00'7f00u) >> 1);
  word = (word & 0x0000'3fff'0000'3fffu) | ((word & 0x3fff'0000'3fff'0000u) >> 2);
  return (word & 0x0000'0000'0fff'ffffu) | ((word & 0x0fff'ffff'0000'0000u) >> 4);
}

}  // namespace

Input::Parsed Input::parse_varint(const std::uint8_t* pos, const std::uint8_t* end) {
  if (end - pos >= static_cast<std::ptrdiff_t>(kMaxVarintLen)) {
    // Ten bytes left: the first eight read as one word, no byte checked on
    // its own. A byte without its high bit ends the varint.
    std::uint64_t word;
    std::memcpy(&word, pos, 8);
    if constexpr (std::endian::native == std::endian::big) {
      word = std::byteswap(word);
    }
    const std::uint64_t stops = ~word & 0x8080'8080'8080'8080u;
    if (stops != 0) {
      // The bits up to the first stop: that byte and those before it.
      const std::uint64_t value = pack_groups(word & (stops ^ (stops - 1)) & 0x7f7f'7f7f'7f7f'7f7fu);
      return {value, pos + std::countr_zero(stops) / 8 + 1};
    }
    std::uint64_t value = pack_groups(word & 0x7f7f'7f7f'7f7f'7f7fu);
    value |= static_cast<std::uint64_t>(pos[8] & 0x7f) << 56;
    if (pos[8] < 0x80) {
      return {value, pos + 9};
    }
    if (pos[9] > 1) {
      return {0, nullptr};
    }
    return {value | static_cast<std::uint64_t>(pos[9]) << 63, pos + 10};
  }
  // Fewer left: every byte is checked against the end.
  std::uint64_t value = 0;
  for (std::size_t i = 0; pos + i != end; ++i) {
    const std::uint8_t byte = pos[i];
    value |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * i);
    if (byte < 0x80) {
      return {value, pos + i + 1};
    }
  }
  return {0, nullptr};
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
