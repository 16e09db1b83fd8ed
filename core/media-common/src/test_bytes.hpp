#pragma once

// Test helpers shared by the codec's tests.

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "media_common/decode_error.hpp"

namespace media::common::testing {

// "12 0a ff" -> {0x12, 0x0a, 0xff}; spaces are ignored.
inline std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  std::string digits;
  for (char c : hex) {
    if (c != ' ') {
      digits += c;
    }
  }
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// {0x12, 0x00} -> "12 00".
inline std::string to_hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : bytes) {
    if (!hex.empty()) {
      hex += ' ';
    }
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0f];
  }
  return hex;
}

// What `write(end)`, a writer that fills a buffer from its end, writes into
// a buffer of exactly `room` bytes, the room it announces (a sanitized build
// catches any byte written before it).
template <class Write>
std::vector<std::uint8_t> written(std::size_t room, Write write) {
  std::vector<std::uint8_t> buffer(room);
  const std::uint8_t* const start = write(buffer.data() + room);
  buffer.erase(buffer.begin(), buffer.begin() + (start - buffer.data()));
  return buffer;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A decode error built from its parts, to compare with what a decoder returns.
inline DecodeError decode_error(std::string description, const Pairs& pairs = {}) {
  DecodeError error(std::move(description));
  for (const auto& [message, field] : pairs) {
    error.push(message, field);
  }
  return error;
}

}  // namespace media::common::testing
