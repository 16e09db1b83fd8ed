#pragma once

#include <string>

namespace media::common::bench {

// A pair of benchmarks whose mean real times are compared after the run:
// "label: ours X ns, baseline Y ns, ratio X/Y (target <= T)".
struct Comparison {
  std::string label;
  std::string ours;      // benchmark name
  std::string baseline;  // benchmark name
  double target;         // the ratio we aim at; reported, never asserted
};

// Registers a comparison; call it where the two benchmarks are registered.
void add_comparison(Comparison comparison);

}  // namespace media::common::bench
