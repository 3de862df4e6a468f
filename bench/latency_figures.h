// The figures the latency benchmarks print for a set of samples.
#pragma once

#include <algorithm>
#include <vector>

namespace panel::bench {

struct Figures {
  double median;
  double p99;  // 99th percentile
};

// samples must not be empty.
inline Figures Summary(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

}  // namespace panel::bench
