#pragma once

// Checks a top-level message type of ours (decode, encode, operator==,
// operator<<) against libprotobuf's generated code for the same schema.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace media::common::testing {

// Specialised for each top-level message type M:
//   using Type = reference::M;                libprotobuf's class
//   static Type to(const M&);
//   static M from(const Type&);
//   static M canonical(const M&);             M as it reads back after our encode
//                                             (-0.0 is left out and reads as 0.0)
template <class M>
struct ReferenceOf;

inline std::span<const std::uint8_t> as_span(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Our encoding parses with libprotobuf to the same value, libprotobuf's
// encoding decodes with ours to the same value, and both encodings are the
// same bytes unless the value holds a -0.0 (libprotobuf writes it, we leave
// it out as proto3 compares floats with 0.0).
template <class M>
void expect_same_as_libprotobuf(const M& value) {
  SCOPED_TRACE(::testing::PrintToString(value));
  std::vector<std::uint8_t> ours;
  value.encode(ours);
  typename ReferenceOf<M>::Type parsed;
  ASSERT_TRUE(parsed.ParseFromArray(ours.data(), static_cast<int>(ours.size())));
  EXPECT_EQ(ReferenceOf<M>::from(parsed), ReferenceOf<M>::canonical(value));

  std::string theirs;
  ASSERT_TRUE(ReferenceOf<M>::to(value).SerializeToString(&theirs));
  const auto decoded = M::decode(as_span(theirs));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(*decoded, value);

  if (ReferenceOf<M>::canonical(value) == value) {
    EXPECT_EQ(std::string(ours.begin(), ours.end()), theirs);
  }
}

// Two encodings one after the other merge the same way in both codecs.
template <class M>
void expect_same_merge_as_libprotobuf(const M& first, const M& second) {
  SCOPED_TRACE(::testing::PrintToString(first) + " then " + ::testing::PrintToString(second));
  std::vector<std::uint8_t> bytes;
  first.encode(bytes);
  second.encode(bytes);
  typename ReferenceOf<M>::Type parsed;
  ASSERT_TRUE(parsed.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
  const auto decoded = M::decode(bytes);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(*decoded, ReferenceOf<M>::from(parsed));
}

}  // namespace media::common::testing
