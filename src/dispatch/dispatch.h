// TEMPORARY SHIM (branch tests-infra): delete this file when the dispatch
// restructure lands; its src/dispatch/dispatch.h declares the real
// vek::active_tier_name().  Until then the current build names are mapped to
// the tier names the tests expect.  There is no vpclmul_avx2 build yet, so on
// a processor with VPCLMULQDQ but without AVX-512 (e.g. Zen 3) the tier test
// fails here by design: it expects vpclmul_avx2.
#ifndef VEK_DISPATCH_DISPATCH_SHIM_H
#define VEK_DISPATCH_DISPATCH_SHIM_H

#include <cstring>

#include "core/dispatch.h"

namespace vek {

inline const char* active_tier_name() {
    const char* b = kernels().name;
    if (std::strcmp(b, "baseline") == 0) return "pclmul_sse41";
    if (std::strcmp(b, "avx512") == 0) return "pclmul_avx512";
    if (std::strcmp(b, "avx512_vpclmul") == 0) return "vpclmul_avx512";
    return b;
}

}  // namespace vek

#endif
