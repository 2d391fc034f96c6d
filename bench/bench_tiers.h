// The tiers of the library's list a benchmark can run here, each one it
// cannot named on a line of its own with the features this processor lacks.
#ifndef VEKBENCH_TIERS_H
#define VEKBENCH_TIERS_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "dispatch/dispatch.h"

namespace vekbench {

inline bool tier_runs_here(std::size_t i) {
    const vek::Tier& t = vek::kTiers[i];
    const uint32_t missing = t.needs & ~vek::host_features();
    if (missing == 0) return true;
    std::string lacks;
    for (std::size_t f = 0; f < vek::kFeatureCount; ++f)
        if ((missing >> f) & 1u) lacks += std::string(lacks.empty() ? "" : ", ") + vek::kFeatureNames[f];
    std::fprintf(stderr, "tier %s not measured: this processor lacks %s\n", t.name, lacks.c_str());
    return false;
}

}  // namespace vekbench

#endif
