#pragma once

// Test helpers for the reply messages: the body of an inner message wrapped
// in the fields that lead to it from the envelope, the way back, and the
// checks that every reply test makes.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "media_common/response_envelope.hpp"
#include "test_bytes.hpp"
#include "wire/test_wire.hpp"

namespace media::common::testing {

// `body_hex` as a length-delimited field under the one-byte `key`.
inline std::string nested(std::uint8_t key, const std::string& body_hex) {
  std::vector<std::uint8_t> out{key};
  put_length_delimited(out, from_hex(body_hex));
  return to_hex(out);
}

// A MediaReference body as the metadata of the Response member of an envelope.
inline std::string reply_with_reference(const std::string& reference_hex) {
  return nested(0x0a, nested(0x0a, reference_hex));
}

// A MediaReferenceInfo body as the Success member of that reference.
inline std::string reply_with_success(const std::string& info_hex) {
  return reply_with_reference(nested(0x12, info_hex));
}

// A MediaInfo body as the media_info of that Success member.
inline std::string reply_with_media_info(const std::string& media_info_hex) {
  return reply_with_success(nested(0x0a, media_info_hex));
}

// The envelope that carries `reference` as its metadata.
inline ResponseEnvelope reply_of(MediaReference reference) {
  return ResponseEnvelope{Response{std::move(reference), {}}};
}

// The metadata of a Response member; throws (and so fails the test) when the
// envelope does not hold one.
inline const MediaReference& metadata_of(const ResponseEnvelope& envelope) {
  return std::get<Response>(envelope.result.value()).metadata.value();
}

// The payload of the Success member of that metadata.
inline const MediaReferenceInfo& success_of(const ResponseEnvelope& envelope) {
  return std::get<MediaReference::Success>(metadata_of(envelope).state.value());
}

// The pairs that every error inside the metadata of a reply ends with.
inline Pairs in_metadata(Pairs inner) {
  inner.emplace_back("Response", "metadata");
  inner.emplace_back("ResponseEnvelope", "result");
  return inner;
}

// The pairs that every error inside a Success member of that metadata ends with.
inline Pairs in_success(Pairs inner) {
  inner.emplace_back("MediaReference", "state");
  return in_metadata(std::move(inner));
}

// The envelope that `bytes` decode to; nullopt, and a test failure, when
// they do not decode.
inline std::optional<ResponseEnvelope> decoded_reply(std::span<const std::uint8_t> bytes) {
  auto envelope = ResponseEnvelope::decode(bytes);
  if (!envelope) {
    ADD_FAILURE() << envelope.error();
    return std::nullopt;
  }
  return *std::move(envelope);
}

// Expects `envelope` to encode to `hex` and returns what those bytes decode to.
inline std::optional<ResponseEnvelope> reencoded(const ResponseEnvelope& envelope, const std::string& hex) {
  std::vector<std::uint8_t> out;
  envelope.encode(out);
  EXPECT_EQ(to_hex(out), hex);
  return decoded_reply(out);
}

// Expects the body of `message` to be `hex`, and encoded_len to count it.
template <class M>
void expect_body(const M& message, const std::string& hex) {
  const std::size_t len = message.encoded_len();
  const auto out = written(len, [&](std::uint8_t* end) { return message.encode_fields(end); });
  EXPECT_EQ(to_hex(out), hex);
  EXPECT_EQ(len, out.size());
}

// Expects `hex`, a whole reply body, to fail with `error`.
inline void expect_reply_error(const std::string& hex, const DecodeError& error) {
  const auto envelope = ResponseEnvelope::decode(from_hex(hex));
  ASSERT_FALSE(envelope) << *envelope;
  EXPECT_EQ(envelope.error(), error) << envelope.error();
}

}  // namespace media::common::testing
