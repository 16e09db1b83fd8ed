#pragma once

#include "differential.hpp"
#include "media_common/request.hpp"
#include "media_common_reference.pb.h"
#include "random_values.hpp"

namespace media::common::testing {

template <>
struct ReferenceOf<Request> {
  using Type = reference::Request;
  static Type to(const Request& request);
  static Request from(const Type& request);
  static Request canonical(const Request& request);
};

// A request with every field drawn from `random`.
[[nodiscard]] Request random_request(RandomValues& random);

}  // namespace media::common::testing
