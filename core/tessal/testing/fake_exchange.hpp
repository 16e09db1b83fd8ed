#pragma once

// The fake generator's request exchange, on every system, over two
// primitives that each fake defines for its system.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "fake_plan.hpp"

namespace tessal::testing {

// One read of standard input into `buffer`: the count, 0 at its end, or
// negative on failure.
long read_input(char* buffer, std::size_t size);
// Writes all of `bytes` to standard output; false on failure.
bool write_output(const std::string& bytes);

// Reads standard input until it ends: 0, or kFakeFailure when it fails.
inline int read_input_to_end() {
  char buffer[256];
  for (;;) {
    const long count = read_input(buffer, sizeof buffer);
    if (count == 0) return 0;
    if (count < 0) return kFakeFailure;
  }
}

inline bool read_exact(std::string& bytes, std::size_t count) {
  char buffer[256];
  while (count > 0) {
    const long got = read_input(buffer, std::min(count, sizeof buffer));
    if (got <= 0) return false;
    bytes.append(buffer, static_cast<std::size_t>(got));
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

// One whole packet from standard input, or nothing at its end.
inline std::optional<std::string> read_packet() {
  std::string packet;
  if (!read_exact(packet, 8)) return std::nullopt;
  std::uint64_t length = 0;
  for (int i = 7; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(packet[static_cast<std::size_t>(i)]);
  if (!read_exact(packet, length)) return std::nullopt;
  return packet;
}

inline std::string to_hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

inline std::string from_hex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// The answer:HEX (`once` false) and last:HEX (`once` true) behaviours.
inline int answer(const std::string& reply_hex, bool once) {
  const std::string reply = from_hex(reply_hex);
  for (;;) {
    const auto packet = read_packet();
    if (!packet) return 0;
    std::ofstream("fake_quorvin_packets", std::ios::app) << to_hex(*packet) << '\n' << std::flush;
    if (!write_output(reply)) return kFakeFailure;
    if (once) return 0;
  }
}

}  // namespace tessal::testing
