// Request encode and decode: ours against libprotobuf's generated code and,
// for decoding, against protozero reading into the same plain struct.
#include <benchmark/benchmark.h>
#include <protozero/pbf_reader.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media_common/request.hpp"
#include "media_common_reference.pb.h"
#include "ratio_report.hpp"

namespace media::common::bench {
namespace {

struct Sample {
  std::string name;
  Request request;
};

std::vector<Sample> samples() {
  Transformation full;
  full.effects.resize(2);
  full.position = 1.5f;
  full.rotation = 90.0f;
  full.insets_top = 0.25f;
  full.insets_left = 0.125f;
  full.insets_right = 0.5f;
  full.insets_bottom = 0.75f;
  full.flip_mode = -1;
  const std::string uuid = "6f1c8e3a-2b4d-4c5e-9f70-1a2b3c4d5e6f";
  return {{"probe", Request{uuid, Transformation{}}}, {"full_transformation", Request{uuid, full}}};
}

reference::Request to_reference(const Request& request) {
  std::vector<std::uint8_t> bytes;
  request.encode(bytes);
  reference::Request out;
  out.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
  return out;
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
        Transformation& t = request.transformation ? *request.transformation : request.transformation.emplace();
        protozero::pbf_reader body = reader.get_message();
        while (body.next()) {
          switch (body.tag()) {
            case 1:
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

const bool kRegistered = [] {
  for (const Sample& sample : samples()) {
    std::vector<std::uint8_t> bytes;
    sample.request.encode(bytes);
    const reference::Request reference = to_reference(sample.request);
    const std::string prefix = "Request/";
    const std::string suffix = "/" + sample.name;

    benchmark::RegisterBenchmark((prefix + "decode/ours" + suffix).c_str(), [bytes](benchmark::State& state) {
      for (auto _ : state) {
        auto request = Request::decode(bytes);
        benchmark::DoNotOptimize(request);
      }
    });
    benchmark::RegisterBenchmark((prefix + "decode/libprotobuf" + suffix).c_str(), [bytes](benchmark::State& state) {
      for (auto _ : state) {
        reference::Request request;
        const bool parsed = request.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(parsed);
        benchmark::DoNotOptimize(request);
      }
    });
    benchmark::RegisterBenchmark((prefix + "decode/protozero" + suffix).c_str(), [bytes](benchmark::State& state) {
      for (auto _ : state) {
        auto request = decode_with_protozero(bytes);
        benchmark::DoNotOptimize(request);
      }
    });
    benchmark::RegisterBenchmark((prefix + "encode/ours" + suffix).c_str(),
                                 [request = sample.request](benchmark::State& state) {
                                   for (auto _ : state) {
                                     std::vector<std::uint8_t> out;
                                     request.encode(out);
                                     benchmark::DoNotOptimize(out.data());
                                   }
                                 });
    benchmark::RegisterBenchmark((prefix + "encode/libprotobuf" + suffix).c_str(),
                                 [reference](benchmark::State& state) {
                                   for (auto _ : state) {
                                     std::string out;
                                     const bool written = reference.SerializeToString(&out);
                                     benchmark::DoNotOptimize(written);
                                     benchmark::DoNotOptimize(out.data());
                                   }
                                 });

    // What the contenders pay for their buffers alone, the floor under the
    // ratios: the encoding's buffer, and the url text that a decode copies.
    benchmark::RegisterBenchmark((prefix + "encode/allocation_floor" + suffix).c_str(),
                                 [len = bytes.size()](benchmark::State& state) {
                                   for (auto _ : state) {
                                     std::vector<std::uint8_t> out;
                                     out.reserve(len);
                                     benchmark::DoNotOptimize(out.data());
                                   }
                                 });
    benchmark::RegisterBenchmark((prefix + "decode/allocation_floor" + suffix).c_str(),
                                 [url = sample.request.url](benchmark::State& state) {
                                   for (auto _ : state) {
                                     std::string text(url);
                                     benchmark::DoNotOptimize(text.data());
                                   }
                                 });

    add_comparison({"Request decode vs libprotobuf, " + sample.name, prefix + "decode/ours" + suffix,
                    prefix + "decode/libprotobuf" + suffix, 0.25});
    add_comparison({"Request decode vs protozero, " + sample.name, prefix + "decode/ours" + suffix,
                    prefix + "decode/protozero" + suffix, 1.2});
    add_comparison({"Request encode vs libprotobuf, " + sample.name, prefix + "encode/ours" + suffix,
                    prefix + "encode/libprotobuf" + suffix, 0.3});
  }
  return true;
}();

}  // namespace
}  // namespace media::common::bench
