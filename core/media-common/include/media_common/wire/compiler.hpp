#pragma once

// The codec's workarounds for the code that g++ 12 (Debian 12's 12.2)
// generates, gathered here so that they can be retired together when the
// compiler moves; core/COMPILER_WORKAROUNDS.md lists them with the rest of
// the tree's. They are there for the codec benchmarks' figures (release
// preset): measure again before taking one out.
//
// The third has no code here: each read of wire::Input comes as a pair,
// next_<x>(value) returning a bool and <x>_error() telling why it failed,
// rather than one call returning its value or error. A result that carries a
// DecodeError goes through memory on every read, and with g++ 12 so does an
// optional, where a bool and a value by reference stay in registers.

#include <new>
#include <utility>

// On a message's decode and encode, and on the nested-body loop: g++ 12 does
// not inline the generic codec into them by itself, and a call per field
// costs measurably.
#define MEDIA_COMMON_GXX12_FLATTEN gnu::flatten

namespace media::common::wire {

// Converts to a default-initialized M, to emplace into an optional, a variant
// or an expected. M() and M{} zero-fill the whole struct before its members
// are set, and g++ 12 does the same for a local `M m;` when every member can
// be built at compile time (an optional first): a few hundred bytes for the
// reply's outer messages. Placement new does not, and the move out of it
// folds away.
template <class M>
struct Fresh {
  operator M() const {
    alignas(M) unsigned char storage[sizeof(M)];
    M* const fresh = ::new (storage) M;
    M message(std::move(*fresh));
    fresh->~M();
    return message;
  }
};

}  // namespace media::common::wire
