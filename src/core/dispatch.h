// Which instruction-set build of the kernels this process runs.
#ifndef VEK_CORE_DISPATCH_H
#define VEK_CORE_DISPATCH_H

#include "isa/kernel_table.h"

namespace vek {

enum class Build { portable, baseline, avx512, avx512_vpclmul };
inline constexpr Build kAllBuilds[] = {Build::portable, Build::baseline, Build::avx512, Build::avx512_vpclmul};

// The table of the best build this processor can run, chosen on the first call
// and published atomically; later calls cost one load.
const KernelTable& kernels();

// The name of `b`'s table, whether or not this processor can run it.
const char* build_name(Build b);

// The table of `b`, or null when this processor lacks an instruction it needs.
const KernelTable* kernels_for(Build b);

// Tests only: make kernels() return the table of `b` (null when it cannot
// run here; then nothing changes).  Not exported from the shared library.
const KernelTable* force_build_for_testing(Build b);
// Tests only: forget any forced build; the next call resolves afresh.
void reset_build_for_testing();

}  // namespace vek

#endif
