#pragma once

// The timings of one sample of a top-level message type M: decode by ours,
// by libprotobuf and by a protozero decoder into our structs, and encode by
// ours and by libprotobuf, all on the same bytes; with their comparisons
// against the targets (decode <= 0.25 x libprotobuf and <= 1.2 x protozero,
// encode <= 0.3 x libprotobuf).
//
// Like with like: every decode builds a fresh message (ours and protozero the
// same struct) and pays for the texts it copies out; both encoders write into
// a buffer kept across iterations, so neither pays for an allocation (a fresh
// std::string would spare libprotobuf one for bodies of up to 15 bytes, which
// a fresh vector never spares us). `copy` times copying the message, the
// allocations any decode into it makes, as a floor under the decode figures.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "media_common/wire/message.hpp"
#include "ratio_report.hpp"

namespace media::common::bench {

// The protozero baselines build their messages as our decoder does, in place
// without zero-filling them first (wire::Fresh), and reserve a repeated
// field's room as it does (wire::first_reserve): the same work on the same
// structs, allocation for allocation.
template <class M>
M& present(std::optional<M>& message) {
  return message ? *message : message.emplace(wire::Fresh<M>{});
}

// `Reference` is libprotobuf's class for M; `decode_with_protozero` reads
// bytes into an M and must read `value`'s encoding back to `value`.
template <class M, class Reference, class DecodeWithProtozero>
void register_codec_benchmarks(const std::string& message, const std::string& sample, const M& value,
                               DecodeWithProtozero decode_with_protozero) {
  std::vector<std::uint8_t> bytes;
  value.encode(bytes);
  Reference reference;
  std::string reference_bytes;
  if (!reference.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())) ||
      !reference.SerializeToString(&reference_bytes) || reference_bytes != std::string(bytes.begin(), bytes.end()) ||
      !(decode_with_protozero(std::span<const std::uint8_t>(bytes)) == value)) {
    std::abort();  // the baselines must read and write what we do
  }
  const auto name = [&](const char* what) { return message + "/" + what + "/" + sample; };

  add_benchmark(name("decode/ours"), [bytes](benchmark::State& state) {
    for (auto _ : state) {
      auto decoded = M::decode(bytes);
      benchmark::DoNotOptimize(decoded);
    }
  });
  add_benchmark(name("decode/libprotobuf"), [bytes](benchmark::State& state) {
    for (auto _ : state) {
      Reference decoded;
      const bool parsed = decoded.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
      benchmark::DoNotOptimize(parsed);
      benchmark::DoNotOptimize(decoded);
    }
  });
  add_benchmark(name("decode/protozero"), [bytes, decode_with_protozero](benchmark::State& state) {
    for (auto _ : state) {
      auto decoded = decode_with_protozero(std::span<const std::uint8_t>(bytes));
      benchmark::DoNotOptimize(decoded);
    }
  });
  add_benchmark(name("decode/copy"), [value](benchmark::State& state) {
    for (auto _ : state) {
      M copy(value);
      benchmark::DoNotOptimize(copy);
    }
  });
  add_benchmark(name("encode/ours"), [value](benchmark::State& state) {
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
      out.clear();
      value.encode(out);
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  });
  add_benchmark(name("encode/libprotobuf"), [reference](benchmark::State& state) {
    std::string out;
    for (auto _ : state) {
      const bool written = reference.SerializeToString(&out);  // clears `out` first
      benchmark::DoNotOptimize(written);
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  });

  add_comparison(
      {message + " decode vs libprotobuf, " + sample, name("decode/ours"), name("decode/libprotobuf"), 0.25});
  add_comparison({message + " decode vs protozero, " + sample, name("decode/ours"), name("decode/protozero"), 1.2});
  add_comparison({message + " encode vs libprotobuf, " + sample, name("encode/ours"), name("encode/libprotobuf"), 0.3});
}

}  // namespace media::common::bench
