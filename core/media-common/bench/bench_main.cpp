// Runs the benchmarks linked into the program, then prints the ratio of each
// registered comparison, both measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ratio_report.hpp"

namespace media::common::bench {
namespace {

std::vector<Comparison>& comparisons() {
  static std::vector<Comparison> all;
  return all;
}

std::vector<benchmark::internal::Benchmark*>& benchmarks() {
  static std::vector<benchmark::internal::Benchmark*> all;
  return all;
}

// The console output, and each benchmark's CPU time per iteration in ns: on a
// loaded machine the real time also counts the moments the thread waited for
// a core, which strike the two sides of a pair unevenly.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions, their median stands for the benchmark: the machine
      // is noisy and the median shrugs off a few disturbed repetitions.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if ((run.run_type == Run::RT_Iteration || median) && !run.error_occurred) {
        nanoseconds_[run.run_name.str()] = run.GetAdjustedCPUTime() * to_ns(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  const std::map<std::string, double>& nanoseconds() const { return nanoseconds_; }

 private:
  static double to_ns(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond:
        return 1.0;
      case benchmark::kMicrosecond:
        return 1e3;
      case benchmark::kMillisecond:
        return 1e6;
      case benchmark::kSecond:
        return 1e9;
    }
    return 1.0;
  }

  std::map<std::string, double> nanoseconds_;
};

void print_ratios(const std::map<std::string, double>& nanoseconds) {
  bool first = true;
  for (const Comparison& comparison : comparisons()) {
    const auto ours = nanoseconds.find(comparison.ours);
    const auto baseline = nanoseconds.find(comparison.baseline);
    if (ours == nanoseconds.end() || baseline == nanoseconds.end()) {
      continue;  // filtered out of this run
    }
    if (first) {
      std::cout << "\nRatios (ours / baseline, median CPU time):\n" << std::fixed;
      first = false;
    }
    const double ratio = ours->second / baseline->second;
    std::cout << "  " << std::left << std::setw(44) << comparison.label << std::right << std::setprecision(1)
              << std::setw(9) << ours->second << " ns vs " << std::setw(9) << baseline->second << " ns  ratio "
              << std::setprecision(3) << ratio << "  (target <= " << std::setprecision(2) << comparison.target
              << (ratio <= comparison.target ? ", met)" : ", MISSED)") << '\n';
  }
}

}  // namespace

void add_comparison(Comparison comparison) { comparisons().push_back(std::move(comparison)); }

void fix_iterations(benchmark::internal::Benchmark* benchmark) { benchmarks().push_back(benchmark); }

}  // namespace media::common::bench

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  // --fixed_iterations=N: one run of N iterations each, for instruction counts.
  constexpr std::string_view kFixed = "--fixed_iterations=";
  const auto fixed = std::find_if(args.begin() + 1, args.end(),
                                  [&](const char* arg) { return std::string_view(arg).starts_with(kFixed); });
  const bool has_fixed = fixed != args.end();
  if (has_fixed) {
    const auto iterations = std::stoll(std::string(std::string_view(*fixed).substr(kFixed.size())));
    for (benchmark::internal::Benchmark* benchmark : media::common::bench::benchmarks()) {
      benchmark->Iterations(iterations)->Repetitions(1);
    }
    args.erase(fixed);
  }
  // Unless told otherwise: ten repetitions in random order, so that the pairs
  // share the machine's slow and fast moments, reported as aggregates.
  const bool chose = has_fixed || std::any_of(args.begin() + 1, args.end(), [](const char* arg) {
                       return std::string_view(arg).starts_with("--benchmark_repetitions");
                     });
  std::string repetitions = "--benchmark_repetitions=10";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  if (!chose) {
    args.insert(args.begin() + 1, {repetitions.data(), interleaving.data(), aggregates.data()});
  }
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  media::common::bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  media::common::bench::print_ratios(reporter.nanoseconds());
  return 0;
}
