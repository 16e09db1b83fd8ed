/*
 * Tests decode_message and encode_message on small message types. Leaf has scalar fields, Tree
 * uses every message-field helper (optional, repeated and oneof), and Node nests itself to reach
 * the depth limit. Each merge_field dispatches by number and skips the rest; Leaf and Tree also
 * give encoded_len and encode_fields, which writes from the end of its room toward the start and
 * returns the new start.
 */
#include "media_common/wire/message.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "media_common/wire/fields.hpp"
#include "test_bytes.hpp"
#include "wire/test_wire.hpp"

namespace media::common::wire {
namespace {

using testing::decode_error;
using testing::from_hex;
using testing::put_key;
using testing::put_length_delimited;
using testing::read_key;
using testing::to_hex;

// Small messages that use every message-field helper.
struct Leaf {
  float value = 0.0f;
  std::int32_t number = 0;

  MergeResult merge_field(std::uint32_t field, WireType wire_type, Input& input, std::uint32_t budget) {
    switch (field) {
      case 1:
        return in_field(merge_float(wire_type, input, value), "Leaf", "value");
      case 2:
        return in_field(merge_int32(wire_type, input, number), "Leaf", "number");
      default:
        return input.skip(field, wire_type, budget);
    }
  }
  std::size_t encoded_len() const { return float_field_len(1, value) + int32_field_len(2, number); }
  // Fields are written last first, since writing moves toward the front; field 1 comes out ahead
  // of field 2.
  std::uint8_t* encode_fields(std::uint8_t* end) const {
    end = write_int32_field(end, 2, number);
    return write_float_field(end, 1, value);
  }
  friend bool operator==(const Leaf&, const Leaf&) = default;
};

struct Empty : NoFields {};

struct Tree {
  std::optional<Leaf> leaf;
  std::vector<Empty> empties;
  std::optional<std::variant<Leaf, Empty>> choice;
  std::vector<Leaf> leaves{};  // an initializer, so that the rows above may leave it out

  MergeResult merge_field(std::uint32_t field, WireType wire_type, Input& input, std::uint32_t budget) {
    switch (field) {
      case 1:
        return in_field(merge_optional_message(wire_type, input, budget, leaf), "Tree", "leaf");
      case 2:
        return in_field(merge_repeated_message(wire_type, input, budget, empties), "Tree", "empties");
      case 3:
        return in_field(merge_oneof_member<Leaf>(wire_type, input, budget, choice), "Tree", "choice");
      case 4:
        return in_field(merge_oneof_member<Empty>(wire_type, input, budget, choice), "Tree", "choice");
      case 5:
        return in_field(merge_repeated_message(wire_type, input, budget, leaves), "Tree", "leaves");
      default:
        return input.skip(field, wire_type, budget);
    }
  }
  std::size_t encoded_len() const {
    std::size_t len = optional_message_field_len(1, leaf) + repeated_message_field_len(2, empties) +
                      repeated_message_field_len(5, leaves);
    if (choice) {
      // Keys for numbers 1, 3 and 4 are all one byte, so computing with number 1 gives the same
      // length as the member's own number.
      len += std::visit([](const auto& m) { return message_field_len(1, m); }, *choice);
    }
    return len;
  }
  std::uint8_t* encode_fields(std::uint8_t* end) const {
    // Written in reverse of field order, 5, the member, 2, then 1, so the bytes come out
    // ascending.
    end = write_repeated_message_field(end, 5, leaves);
    if (choice) {
      if (const auto* leaf_member = std::get_if<Leaf>(&*choice)) {
        end = write_message_field(end, 3, *leaf_member);
      } else {
        end = write_message_field(end, 4, std::get<Empty>(*choice));
      }
    }
    end = write_repeated_message_field(end, 2, empties);
    return write_optional_message_field(end, 1, leaf);
  }
};

// A message that holds itself, to reach any depth.
struct Node {
  std::vector<Node> children;

  MergeResult merge_field(std::uint32_t field, WireType wire_type, Input& input, std::uint32_t budget) {
    if (field == 1) {
      return in_field(merge_repeated_message(wire_type, input, budget, children), "Node", "children");
    }
    return input.skip(field, wire_type, budget);
  }
};

TEST(DecodeMessage, EmptyBodyGivesDefaults) {
  const auto tree = decode_message<Tree>({}).value();
  EXPECT_FALSE(tree.leaf);
  EXPECT_TRUE(tree.empties.empty());
  EXPECT_FALSE(tree.choice);
}

TEST(DecodeMessage, OptionalMergesRepeatedAppendsUndeclaredSkipped) {
  // leaf {value 1.0}, empties x2 (one with a field), field 9, leaf {number 5}.
  const auto bytes = from_hex("0a 05 0d 00 00 80 3f 12 00 12 02 08 01 48 07 0a 02 10 05");
  // The second 0a frame merges into the leaf already present, so value 1.0 from the first stays
  // beside number 5; 12 02 08 01 still counts as one Empty with its field skipped, and 48 07,
  // field 9, is skipped.
  const auto tree = decode_message<Tree>(bytes).value();
  ASSERT_TRUE(tree.leaf);
  EXPECT_EQ(tree.leaf->value, 1.0f);
  EXPECT_EQ(tree.leaf->number, 5);
  EXPECT_EQ(tree.empties.size(), 2u);
}

TEST(DecodeMessage, OneofMergesSameMemberAndReplacesOnAnother) {
  struct Row {
    const char* name;
    const char* hex;
    std::optional<std::variant<Leaf, Empty>> choice;
  };
  // 1a is member Leaf, field 3, and 22 is member Empty, field 4. A second Leaf frame merges into
  // the Leaf already held, giving {1.0, 5}; a switch to another member starts it from default, so
  // a Leaf after an Empty has value 0.
  const Row rows[] = {
      {"same member merges", "1a 05 0d 00 00 80 3f 1a 02 10 05", Leaf{1.0f, 5}},
      {"another member replaces", "1a 02 10 05 22 00", Empty{}},
      {"last member wins", "22 00 1a 02 10 05", Leaf{0.0f, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto tree = decode_message<Tree>(from_hex(row.hex)).value();
    EXPECT_EQ(tree.choice, row.choice);
  }
}

TEST(DecodeMessage, OneofKeepsItsValueWhenANewMemberFails) {
  // The Empty frame claims two body bytes when only one remains, so its merge fails.
  const auto bytes = from_hex("1a 02 10 05 22 02 00");
  Tree tree;
  Input input(bytes);
  ASSERT_TRUE(tree.merge_field(read_key(input)->number, WireType::LengthDelimited, input, 100));
  const auto key = read_key(input).value();
  EXPECT_FALSE(tree.merge_field(key.number, key.wire_type, input, 100));
  // The failed member leaves choice holding the earlier Leaf.
  EXPECT_EQ(tree.choice, (std::optional<std::variant<Leaf, Empty>>(Leaf{0.0f, 5})));
}

TEST(DecodeMessage, ErrorsCarryTheirPairs) {
  struct Row {
    const char* name;
    const char* hex;
    DecodeError error;
  };
  // Pairs go innermost first. A float cut by the input end reports Leaf.value then Tree.leaf, but
  // a float running past its own body's length reports only Tree.leaf, with delimited length
  // exceeded. Faults at the top level, a key with wire type 7 or a skipped field of length 5 with
  // no bytes, carry no pairs.
  const Row rows[] = {
      {"float cut at the end of the input", "0a 04 0d 00 00 00",
       decode_error("buffer underflow", {{"Leaf", "value"}, {"Tree", "leaf"}})},
      {"field ends beyond its body", "0a 03 0d 00 00 0a 00",
       decode_error("delimited length exceeded", {{"Tree", "leaf"}})},
      {"body length past the input", "0a 05 0d", decode_error("buffer underflow", {{"Tree", "leaf"}})},
      {"nested frame with another wire type", "08 01",
       decode_error("invalid wire type: Varint (expected LengthDelimited)", {{"Tree", "leaf"}})},
      {"bad key inside a body", "12 01 00", decode_error("invalid tag value: 0", {{"Tree", "empties"}})},
      {"bad skip inside a body", "12 01 0b", decode_error("invalid varint", {{"Tree", "empties"}})},
      {"wrong wire type inside a member", "1a 02 08 01",
       decode_error("invalid wire type: Varint (expected ThirtyTwoBit)", {{"Leaf", "value"}, {"Tree", "choice"}})},
      {"key of the message itself", "0f", decode_error("invalid wire type value: 7")},
      {"skipped field of the message itself", "4a 05", decode_error("buffer underflow")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto tree = decode_message<Tree>(from_hex(row.hex));
    ASSERT_FALSE(tree);
    EXPECT_EQ(tree.error(), row.error) << tree.error();
  }
}

// Builds `depth` nested frames of Node field 1.
std::vector<std::uint8_t> nested_nodes(int depth) {
  std::vector<std::uint8_t> body;
  for (int i = 0; i < depth; ++i) {
    std::vector<std::uint8_t> outer;
    // Each pass wraps the previous body in a new field 1 frame, so the outermost frame is written
    // last.
    put_key(outer, 1, WireType::LengthDelimited);
    put_length_delimited(outer, body);
    body = std::move(outer);
  }
  return body;
}

// Builds `depth` nested groups of the undeclared field 7.
std::vector<std::uint8_t> nested_groups(int depth) {
  std::vector<std::uint8_t> body;
  for (int i = 0; i < depth; ++i) {
    // All starts first, then all ends, so the groups nest depth deep.
    put_key(body, 7, WireType::StartGroup);
  }
  for (int i = 0; i < depth; ++i) {
    put_key(body, 7, WireType::EndGroup);
  }
  return body;
}

TEST(DecodeMessage, NestingBudgetIsOneHundred) {
  EXPECT_TRUE(decode_message<Node>(nested_nodes(100)));
  const auto too_deep = decode_message<Node>(nested_nodes(101));
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(too_deep.error().description(), "recursion limit reached");
  // One pair per Node frame the error passed through, 101 in all.
  EXPECT_EQ(too_deep.error().stack().size(), 101u);

  EXPECT_TRUE(decode_message<Node>(nested_groups(100)));
  const auto groups = decode_message<Node>(nested_groups(101));
  ASSERT_FALSE(groups);
  // Skipped groups add no pairs, so this error is bare.
  EXPECT_EQ(groups.error(), DecodeError("recursion limit reached"));
}

TEST(EncodeMessage, WritesPresentEmptyMessagesInOrderAndMatchesEncodedLen) {
  struct Row {
    const char* name;
    Tree tree;
    const char* hex;
  };
  // A present optional or member is written even when empty, as 0a 00 and 22 00; inside a Leaf,
  // -0.0 is left out like any default float.
  const Row rows[] = {
      {"nothing", Tree{}, ""},
      {"present empty leaf", Tree{Leaf{}, {}, {}}, "0a 00"},
      {"leaf with -0.0 left out", Tree{Leaf{-0.0f, 3}, {}, {}}, "0a 02 10 03"},
      {"two empties", Tree{{}, {Empty{}, Empty{}}, {}}, "12 00 12 00"},
      {"empty member", Tree{{}, {}, Empty{}}, "22 00"},
      {"leaf member", Tree{{}, {}, Leaf{1.0f, 0}}, "1a 05 0d 00 00 80 3f"},
      {"leaves in their order", Tree{{}, {}, {}, {Leaf{0.0f, 1}, Leaf{0.0f, 2}, Leaf{}}},
       "2a 02 10 01 2a 02 10 02 2a 00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The leading ee checks that encoding appends after what out already holds; it is removed
    // before comparing.
    std::vector<std::uint8_t> out = {0xee};
    encode_message(row.tree, out);
    out.erase(out.begin());
    EXPECT_EQ(to_hex(out), row.hex);
    EXPECT_EQ(row.tree.encoded_len(), out.size());
    // Decoding the output must give the leaves back in the same order.
    EXPECT_EQ(decode_message<Tree>(out).value().leaves, row.tree.leaves);
  }
}

TEST(EncodeMessage, RoomTestFailsOnlyBeyondTheLargestSignedSize) {
  constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
  // Room fails only when the two sizes sum past the largest int64: 10 + (kMax - 10) fits, 10 +
  // (kMax - 9) does not.
  EXPECT_TRUE(has_room(0, kMax));
  EXPECT_TRUE(has_room(10, kMax - 10));
  EXPECT_FALSE(has_room(10, kMax - 9));
}

}  // namespace
}  // namespace media::common::wire
