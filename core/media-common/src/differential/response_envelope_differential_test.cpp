/*
 * Compares ResponseEnvelope against libprotobuf through ReferenceOf<ResponseEnvelope>. Three fixed
 * seeds drive random single and concatenated replies, a row list pins edge shapes, and one case
 * shows where the two encoders differ on -0.0 while both still read each other's bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "response_envelope_reference.hpp"
#include "test_bytes.hpp"

namespace media::common::testing {
namespace {

// A fixed seed makes each failing round reproducible; SCOPED_TRACE names the round, and each test
// offsets the seed so the streams differ.
constexpr std::uint64_t kSeed = 20240612;
constexpr int kRounds = 3000;

TEST(ResponseEnvelopeDifferential, RandomRepliesAgreeWithLibprotobuf) {
  RandomValues random(kSeed);
  for (int i = 0; i < kRounds; ++i) {
    SCOPED_TRACE(i);
    expect_same_as_libprotobuf(random_envelope(random));
  }
}

// Members of the same and of the other kind, metadata, state members and
// media_info frames that merge or replace one another.
TEST(ResponseEnvelopeDifferential, ConcatenatedRepliesMergeLikeLibprotobuf) {
  RandomValues random(kSeed + 1);
  for (int i = 0; i < kRounds; ++i) {
    SCOPED_TRACE(i);
    expect_same_merge_as_libprotobuf(random_envelope(random), random_envelope(random));
  }
}

TEST(ResponseEnvelopeDifferential, FixedAndFullRepliesAreTheSameBytes) {
  RandomValues random(kSeed + 2);
  // Empty metadata, Success with both sub-messages present but empty, a negative error code, a
  // random MediaInfo with no thumbnail, and an empty Error.
  const ResponseEnvelope rows[] = {
      ResponseEnvelope{Response{MediaReference{}, {}}},
      ResponseEnvelope{Response{MediaReference{"u", MediaReferenceInfo{MediaInfo{}, ThumbnailInfo{}}}, {}}},
      ResponseEnvelope{Response{MediaReference{"", MediaError{ErrorCode{-1}}}, {}}},
      ResponseEnvelope{Response{MediaReference{"", MediaReferenceInfo{random_media_info(random), std::nullopt}}, {}}},
      ResponseEnvelope{Error{}},
  };
  for (const ResponseEnvelope& envelope : rows) {
    expect_same_as_libprotobuf(envelope);
  }
}

// libprotobuf writes a -0.0 float; we leave it out, and both read the other's bytes.
TEST(ResponseEnvelopeDifferential, NegativeZeroIsWrittenByLibprotobufOnly) {
  const ResponseEnvelope envelope{
      Response{MediaReference{"", MediaReferenceInfo{MediaInfo{.fps = -0.0f}, std::nullopt}}, {}}};
  std::vector<std::uint8_t> ours;
  envelope.encode(ours);
  // Each layer is tag then length: response 0a 06, metadata 0a 04, success 12 02, media_info 0a
  // 00; the -0.0 fps is left out.
  EXPECT_EQ(to_hex(ours), "0a 06 0a 04 12 02 0a 00");

  std::string theirs;
  ASSERT_TRUE(ReferenceOf<ResponseEnvelope>::to(envelope).SerializeToString(&theirs));
  // libprotobuf adds field 4 as fixed32 (25) with only the sign bit set, so every enclosing length
  // grows by five.
  EXPECT_EQ(to_hex(std::vector<std::uint8_t>(theirs.begin(), theirs.end())), "0a 0b 0a 09 12 07 0a 05 25 00 00 00 80");
  const auto decoded = ResponseEnvelope::decode(as_span(theirs)).value();
  // Equality compares floats by bits, so this passes only if the decoder kept the sign of -0.0.
  EXPECT_EQ(decoded, envelope);
}

}  // namespace
}  // namespace media::common::testing
