// The tier whose kernels a benchmark's "kernel" columns call: the one the
// module runs, or the one named on the command line.
#ifndef VEKBENCH_KERNEL_CHOICE_H
#define VEKBENCH_KERNEL_CHOICE_H

#include <cstdio>
#include <cstring>

#include "dispatch/dispatch.h"

namespace vekbench {

// The table of the tier called `name` (null or empty: the module's own), with
// its name at *chosen; null, after saying so, when this processor cannot run it.
inline const vek::KernelTable* kernel_table_named(const char* name, const char** chosen) {
    const vek::KernelTable* table = &vek::kernels();
    for (const vek::Tier& t : vek::kTiers)
        if (name != nullptr && std::strcmp(name, t.name) == 0) {
            if (!vek::runs_on(t, vek::host_features())) {
                std::printf("# tier %s does not run on this processor\n", t.name);
                return nullptr;
            }
            table = t.table;
        }
    *chosen = "?";
    for (const vek::Tier& t : vek::kTiers)
        if (t.table == table) *chosen = t.name;
    return table;
}

}  // namespace vekbench

#endif
