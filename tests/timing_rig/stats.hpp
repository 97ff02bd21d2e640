#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace timing_rig {

// The q-quantile (nearest rank) of `values`; NaN for none.
inline double quantile(std::vector<double> values, double q) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
  return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

}  // namespace timing_rig
