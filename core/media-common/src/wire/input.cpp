#include "media_common/wire/input.hpp"

#include "media_common/wire/varint.hpp"

namespace media::common::wire {

std::expected<std::uint64_t, DecodeError> Input::read_varint_slow() {
  const std::uint8_t* p = pos_;
  // With ten bytes left no byte needs its own bounds check.
  const bool whole = remaining() >= kMaxVarintLen;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < kMaxVarintLen; ++i) {
    if (!whole && p + i == end_) {
      return std::unexpected(DecodeError::invalid_varint());
    }
    const std::uint8_t byte = p[i];
    if (i == kMaxVarintLen - 1 && byte > 1) {
      return std::unexpected(DecodeError::invalid_varint());
    }
    value |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * i);
    if (byte < 0x80) {
      pos_ = p + i + 1;
      return value;
    }
  }
  // Unreachable: the tenth byte either ends the varint or fails above.
  return std::unexpected(DecodeError::invalid_varint());
}

std::expected<Key, DecodeError> Input::read_key_slow() {
  auto key = read_varint();
  if (!key) {
    return std::unexpected(std::move(key).error());
  }
  if (*key > 0xffff'ffffu) {
    return std::unexpected(DecodeError::invalid_key_value(*key));
  }
  const std::uint64_t wire_type = *key & 0x07;
  if (wire_type > 5) {
    return std::unexpected(DecodeError::invalid_wire_type_value(wire_type));
  }
  const auto number = static_cast<std::uint32_t>(*key >> 3);
  if (number == 0) {
    return std::unexpected(DecodeError::invalid_tag_value_zero());
  }
  return Key{number, static_cast<WireType>(wire_type)};
}

MergeResult Input::advance(std::uint64_t count) {
  if (count > remaining()) {
    return std::unexpected(DecodeError::buffer_underflow());
  }
  pos_ += count;
  return {};
}

MergeResult Input::skip(std::uint32_t number, WireType wire_type, std::uint32_t budget) {
  if (budget == 0) {
    return std::unexpected(DecodeError::recursion_limit_reached());
  }
  switch (wire_type) {
    case WireType::Varint: {
      auto value = read_varint();
      if (!value) {
        return std::unexpected(std::move(value).error());
      }
      return {};
    }
    case WireType::SixtyFourBit:
      return advance(8);
    case WireType::ThirtyTwoBit:
      return advance(4);
    case WireType::LengthDelimited: {
      auto len = read_varint();
      if (!len) {
        return std::unexpected(std::move(len).error());
      }
      return advance(*len);
    }
    case WireType::StartGroup:
      for (;;) {
        auto key = read_key();
        if (!key) {
          return std::unexpected(std::move(key).error());
        }
        if (key->wire_type == WireType::EndGroup) {
          if (key->number != number) {
            return std::unexpected(DecodeError::unexpected_end_group_tag());
          }
          return {};
        }
        if (auto skipped = skip(key->number, key->wire_type, budget - 1); !skipped) {
          return skipped;
        }
      }
    case WireType::EndGroup:
      return std::unexpected(DecodeError::unexpected_end_group_tag());
  }
  return {};
}

}  // namespace media::common::wire
