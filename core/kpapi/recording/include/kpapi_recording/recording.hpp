#pragma once

// A recording double of kpAPI for tests: it implements the same header and
// notes what crosses the boundary instead of building a renderer.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "kpapi/kpapi.hpp"

namespace kpapi_recording {

// One call of the renderer constructor.
struct Construction {
  const void* object;
  // The options record as the constructor received it, byte for byte.
  std::array<std::byte, sizeof(kpRenderCreateOptions)> options;
  // The text behind the options' path, read during the call.
  std::string resource_text;
};

struct Record {
  // "constructor" or "destructor", in call order.
  std::vector<std::string> events;
  std::vector<Construction> constructions;
  std::vector<const void*> destroyed;
  // When set, the renderer constructor throws `ConstructorFailure` after
  // noting the call.
  bool throw_from_constructor = false;
};

struct ConstructorFailure {};

// The process-wide record; tests reset it with `record() = {}`.
[[nodiscard]] Record& record();

// What the double's default options constructor writes: a value in every
// member, none of them what a caller is likely to write.
[[nodiscard]] std::array<std::byte, sizeof(kpRenderCreateOptions)> default_options_bytes();

}  // namespace kpapi_recording
