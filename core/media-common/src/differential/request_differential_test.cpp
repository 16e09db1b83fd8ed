#include <gtest/gtest.h>

#include <cstdint>

#include "request_reference.hpp"
#include "test_bytes.hpp"

namespace media::common::testing {
namespace {

constexpr std::uint64_t kSeed = 20240611;
constexpr int kRounds = 2000;

TEST(RequestDifferential, RandomRequestsAgreeWithLibprotobuf) {
  RandomValues random(kSeed);
  for (int i = 0; i < kRounds; ++i) {
    SCOPED_TRACE(i);
    expect_same_as_libprotobuf(random_request(random));
  }
}

TEST(RequestDifferential, ConcatenatedRequestsMergeLikeLibprotobuf) {
  RandomValues random(kSeed + 1);
  for (int i = 0; i < kRounds; ++i) {
    SCOPED_TRACE(i);
    expect_same_merge_as_libprotobuf(random_request(random), random_request(random));
  }
}

// proto3 as libprotobuf implements it writes a float unless its bits are zero;
// we leave out every float that compares equal to 0.0, so -0.0 too.
TEST(RequestDifferential, NegativeZeroIsWrittenByLibprotobufOnly) {
  Transformation transformation;
  transformation.position = -0.0f;
  const Request request{"", transformation};

  std::vector<std::uint8_t> ours;
  request.encode(ours);
  EXPECT_EQ(to_hex(ours), "12 00");

  std::string theirs;
  ASSERT_TRUE(ReferenceOf<Request>::to(request).SerializeToString(&theirs));
  EXPECT_EQ(to_hex(std::vector<std::uint8_t>(theirs.begin(), theirs.end())), "12 05 15 00 00 00 80");

  // Both read the other's bytes; only libprotobuf's keep the sign.
  const auto decoded = Request::decode(as_span(theirs)).value();
  EXPECT_TRUE(std::signbit(decoded.transformation->position));
  reference::Request parsed;
  ASSERT_TRUE(parsed.ParseFromArray(ours.data(), static_cast<int>(ours.size())));
  EXPECT_FALSE(std::signbit(parsed.transformation().position()));
}

// libprotobuf keeps the fields that a message does not declare and writes
// them again; we skip and drop them.
TEST(RequestDifferential, UndeclaredFieldsAreKeptByLibprotobufOnly) {
  const auto bytes = from_hex("0a 01 61 18 07 12 02 48 01");
  reference::Request parsed;
  ASSERT_TRUE(parsed.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
  std::string theirs;
  ASSERT_TRUE(parsed.SerializeToString(&theirs));
  EXPECT_EQ(to_hex(std::vector<std::uint8_t>(theirs.begin(), theirs.end())), "0a 01 61 12 02 48 01 18 07");

  std::vector<std::uint8_t> ours;
  Request::decode(bytes).value().encode(ours);
  EXPECT_EQ(to_hex(ours), "0a 01 61 12 00");
}

}  // namespace
}  // namespace media::common::testing
