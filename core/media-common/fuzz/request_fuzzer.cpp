// Request::decode on any input: it either fails with a decode error or yields
// a request whose encoding has the length it announces and decodes again to
// the same request (floats compared by their bits, -0.0 read back as 0.0).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

#include "canonical.hpp"
#include "media_common/request.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using media::common::Request;
  const auto request = Request::decode({data, size});
  std::ostringstream printed;
  if (!request) {
    printed << request.error();
    return 0;
  }
  printed << *request;

  std::vector<std::uint8_t> bytes;
  request->encode(bytes);
  if (bytes.size() != request->encoded_len()) {
    __builtin_trap();
  }
  const auto again = Request::decode(bytes);
  if (!again || !(*again == media::common::testing::canonical(*request))) {
    __builtin_trap();
  }
  return 0;
}
