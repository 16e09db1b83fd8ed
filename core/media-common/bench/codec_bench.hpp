#pragma once

// The timings of one sample of a top-level message type M: decode by ours,
// by libprotobuf and by a protozero decoder into our structs, and encode by
// ours and by libprotobuf, all on the same bytes; with their comparisons
// against the targets (decode <= 0.25 x libprotobuf and <= 1.2 x protozero,
// encode <= 0.3 x libprotobuf).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "ratio_report.hpp"

namespace media::common::bench {

// `Reference` is libprotobuf's class for M; `decode_with_protozero` reads
// bytes into an M and must read `value`'s encoding back to `value`.
template <class M, class Reference, class DecodeWithProtozero>
void register_codec_benchmarks(const std::string& message, const std::string& sample, const M& value,
                               DecodeWithProtozero decode_with_protozero) {
  std::vector<std::uint8_t> bytes;
  value.encode(bytes);
  Reference reference;
  if (!reference.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())) ||
      !(decode_with_protozero(std::span<const std::uint8_t>(bytes)) == value)) {
    std::abort();  // the baselines must read what we write
  }
  const std::string prefix = message + "/";
  const std::string suffix = "/" + sample;

  benchmark::RegisterBenchmark((prefix + "decode/ours" + suffix).c_str(), [bytes](benchmark::State& state) {
    for (auto _ : state) {
      auto decoded = M::decode(bytes);
      benchmark::DoNotOptimize(decoded);
    }
  });
  benchmark::RegisterBenchmark((prefix + "decode/libprotobuf" + suffix).c_str(), [bytes](benchmark::State& state) {
    for (auto _ : state) {
      Reference decoded;
      const bool parsed = decoded.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
      benchmark::DoNotOptimize(parsed);
      benchmark::DoNotOptimize(decoded);
    }
  });
  benchmark::RegisterBenchmark((prefix + "decode/protozero" + suffix).c_str(),
                               [bytes, decode_with_protozero](benchmark::State& state) {
                                 for (auto _ : state) {
                                   auto decoded = decode_with_protozero(std::span<const std::uint8_t>(bytes));
                                   benchmark::DoNotOptimize(decoded);
                                 }
                               });
  benchmark::RegisterBenchmark((prefix + "encode/ours" + suffix).c_str(), [value](benchmark::State& state) {
    for (auto _ : state) {
      std::vector<std::uint8_t> out;
      value.encode(out);
      benchmark::DoNotOptimize(out.data());
    }
  });
  benchmark::RegisterBenchmark((prefix + "encode/libprotobuf" + suffix).c_str(), [reference](benchmark::State& state) {
    for (auto _ : state) {
      std::string out;
      const bool written = reference.SerializeToString(&out);
      benchmark::DoNotOptimize(written);
      benchmark::DoNotOptimize(out.data());
    }
  });

  add_comparison({message + " decode vs libprotobuf, " + sample, prefix + "decode/ours" + suffix,
                  prefix + "decode/libprotobuf" + suffix, 0.25});
  add_comparison({message + " decode vs protozero, " + sample, prefix + "decode/ours" + suffix,
                  prefix + "decode/protozero" + suffix, 1.2});
  add_comparison({message + " encode vs libprotobuf, " + sample, prefix + "encode/ours" + suffix,
                  prefix + "encode/libprotobuf" + suffix, 0.3});
}

}  // namespace media::common::bench
