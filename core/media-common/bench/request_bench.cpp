// Request encode and decode: ours against libprotobuf's generated code and,
// for decoding, against protozero reading into the same plain struct.
#include <protozero/pbf_reader.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec_bench.hpp"
#include "media_common/request.hpp"
#include "media_common_reference.pb.h"

namespace media::common::bench {
namespace {

// A named request; the name becomes the last part of each benchmark name and of each comparison
// label.
struct Sample {
  std::string name;
  Request request;
};

// Two samples under the same uuid: one carrying an empty but present transformation, one with
// every transformation field set and two default-constructed effects.
std::vector<Sample> samples() {
  Transformation full;
  full.effects.resize(2);
  full.position = 1.5f;
  full.rotation = 90.0f;
  full.insets_top = 0.25f;
  full.insets_left = 0.125f;
  full.insets_right = 0.5f;
  full.insets_bottom = 0.75f;
  // A negative int32 goes on the wire as a ten-byte varint, so this sample also times the longest
  // varint path.
  full.flip_mode = -1;
  const std::string uuid = "6f1c8e3a-2b4d-4c5e-9f70-1a2b3c4d5e6f";
  return {{"probe", Request{uuid, Transformation{}}}, {"full_transformation", Request{uuid, full}}};
}

// A hand-written protozero decoder into our struct, as a lean baseline. Like
// protozero itself, it does not check that texts are UTF-8.
Request decode_with_protozero(std::span<const std::uint8_t> bytes) {
  Request request;
  protozero::pbf_reader reader(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  while (reader.next()) {
    switch (reader.tag()) {
      case 1: {
        const auto url = reader.get_view();
        request.url.assign(url.data(), url.size());
        break;
      }
      case 2: {
        // present builds the transformation once, so a second field 2 in the input keeps filling
        // the same struct rather than replacing it.
        Transformation& t = present(request.transformation);
        protozero::pbf_reader body = reader.get_message();
        while (body.next()) {
          switch (body.tag()) {
            case 1:
              // The reserve happens only before the first effect, sized by wire::first_reserve
              // from that effect's length, so the allocations match those of the decoder under
              // test.
              if (t.effects.capacity() == 0) {
                t.effects.reserve(wire::first_reserve<Effect>(body.length()));
              }
              // The effect's body is skipped and a default Effect is appended; this reads back the
              // samples' effects, which are all default-constructed.
              body.skip();
              t.effects.emplace_back();
              break;
            case 2:
              t.position = body.get_float();
              break;
            case 3:
              t.rotation = body.get_float();
              break;
            case 4:
              t.insets_top = body.get_float();
              break;
            case 5:
              t.insets_left = body.get_float();
              break;
            case 6:
              t.insets_right = body.get_float();
              break;
            case 7:
              t.insets_bottom = body.get_float();
              break;
            case 8:
              t.flip_mode = body.get_int32();
              break;
            default:
              body.skip();
          }
        }
        break;
      }
      default:
        reader.skip();
    }
  }
  return request;
}

// Registration runs during static initialization, before main reads its flags, so every benchmark
// and comparison exists by the time the benchmarks are run.
const bool kRegistered = [] {
  for (const Sample& sample : samples()) {
    register_codec_benchmarks<Request, reference::Request>("Request", sample.name, sample.request,
                                                           decode_with_protozero);
  }
  return true;
}();

}  // namespace
}  // namespace media::common::bench
