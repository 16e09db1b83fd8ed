/*
 * Tests DecodeError's printed form, the stack of (message, field) pairs that in_field adds as an
 * error passes outward, and the descriptions its factories build, including those that carry
 * values and wire type names.
 */
#include "media_common/decode_error.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace media::common {
namespace {

TEST(DecodeError, PrintsPairsInnermostFirstThenDescription) {
  // in_field on a failed result pushes the pair onto its error. Wrapping twice builds the path
  // from the innermost field out.
  auto error = in_field(std::unexpected(DecodeError::buffer_underflow()), "Transformation", "position");
  error = in_field(std::move(error), "Request", "transformation");
  ASSERT_FALSE(error);
  const std::string expected =
      "failed to decode Protobuf message: Transformation.position: Request.transformation: buffer underflow";
  EXPECT_EQ(error.error().to_string(), expected);
  std::ostringstream printed;
  printed << error.error();
  EXPECT_EQ(printed.str(), expected);
  EXPECT_EQ(error.error().description(), "buffer underflow");
  ASSERT_EQ(error.error().stack().size(), 2u);
  // Index 0 holds the first pair pushed, which is the innermost field.
  EXPECT_EQ(error.error().stack()[0], (std::pair<std::string, std::string>("Transformation", "position")));
}

TEST(DecodeError, WithoutPairsPrintsTheDescriptionAlone) {
  EXPECT_EQ(DecodeError::invalid_tag_value_zero().to_string(),
            "failed to decode Protobuf message: invalid tag value: 0");
}

// A successful (empty) expected passes through in_field and is still successful.
TEST(DecodeError, SuccessPassesThroughInFieldUnchanged) { EXPECT_TRUE(in_field({}, "Request", "url")); }

TEST(DecodeError, DescriptionsWithValues) {
  // 4294967296 is one past the uint32 range, so this checks that the description keeps the full
  // 64-bit key.
  EXPECT_EQ(DecodeError::invalid_key_value(4294967296u).description(), "invalid key value: 4294967296");
  EXPECT_EQ(DecodeError::invalid_wire_type_value(7).description(), "invalid wire type value: 7");
  EXPECT_EQ(DecodeError::invalid_wire_type(wire::WireType::Varint, wire::WireType::ThirtyTwoBit).description(),
            "invalid wire type: Varint (expected ThirtyTwoBit)");
  EXPECT_EQ(DecodeError::invalid_wire_type(wire::WireType::SixtyFourBit, wire::WireType::LengthDelimited).description(),
            "invalid wire type: SixtyFourBit (expected LengthDelimited)");
  EXPECT_EQ(DecodeError::invalid_wire_type(wire::WireType::StartGroup, wire::WireType::EndGroup).description(),
            "invalid wire type: StartGroup (expected EndGroup)");
}

}  // namespace
}  // namespace media::common
