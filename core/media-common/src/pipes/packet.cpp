/*
 * Helpers behind the packet framing. The length prefix is encoded and decoded least significant
 * byte first. The framing's failures are built as IoErrors whose kinds and messages callers and
 * tests compare.
 */
#include "media_common/pipes/packet.hpp"

#include <sstream>

namespace media::common::detail {

Length encode_length(std::uint64_t length) {
  Length bytes;
  // The shift by 8 * i picks byte i, so a length of 4 becomes 04 followed by zeros.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(length >> (8 * i));
  return bytes;
}

std::uint64_t decode_length(const Length& bytes) {
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) length |= std::uint64_t{bytes[i]} << (8 * i);
  return length;
}

platform::IoError write_zero() {
  return platform::IoError::from_kind(platform::IoErrorKind::WriteZero, "failed to write whole buffer");
}

// An end before the length is complete carries no message, unlike one inside the body, so the two
// cases can be told apart.
platform::IoError end_inside_length() { return platform::IoError::from_kind(platform::IoErrorKind::UnexpectedEof); }

platform::IoError end_inside_body() {
  return platform::IoError::from_kind(platform::IoErrorKind::UnexpectedEof, "early eof");
}

platform::IoError length_over_limit(std::uint64_t length) {
  std::ostringstream message;
  // For example, a length of 268435457 gives "packet length 268435457 exceeds the limit of
  // 268435456 bytes".
  message << "packet length " << length << " exceeds the limit of " << kMaxPacketLength << " bytes";
  return platform::IoError::from_kind(platform::IoErrorKind::InvalidData, message.str());
}

}  // namespace media::common::detail
