#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace media::common::bench {

// A pair of benchmarks whose median CPU times are compared after the run:
// "label: ours X ns, baseline Y ns, ratio X/Y (target <= T)".
struct Comparison {
  std::string label;
  std::string ours;      // benchmark name
  std::string baseline;  // benchmark name
  double target;         // the ratio we aim at; reported, never asserted
};

// Registers a comparison; call it where the two benchmarks are registered.
void add_comparison(Comparison comparison);

// Registers a benchmark like benchmark::RegisterBenchmark. In a run with
// --fixed_iterations=N it runs exactly N iterations once, so that an
// instruction count (scripts/bench-instructions) divides into a per-iteration
// figure.
template <class Body>
void add_benchmark(const std::string& name, Body&& body);

// The hook behind add_benchmark.
void fix_iterations(benchmark::internal::Benchmark* benchmark);

template <class Body>
void add_benchmark(const std::string& name, Body&& body) {
  fix_iterations(benchmark::RegisterBenchmark(name.c_str(), std::forward<Body>(body)));
}

}  // namespace media::common::bench
