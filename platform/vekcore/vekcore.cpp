#define VEKCORE_BUILDING 1
#include "vekcore.h"

#include "cpu_probe.h"

namespace {

uint64_t feature_bits() {
    // Probed on the first query; the C++ runtime makes the initialisation of a
    // function-local static thread-safe, so later queries are one load.
    static const uint64_t bits = [] {
        const vekcore::CpuFeatures f = vekcore::probe_cpu();
        uint64_t b = 0;
        if (f.pclmul) b |= vekCpuClmul;
        // The 512-bit carry-less multiply needs the EVEX encoding, so it is
        // usable only together with the AVX-512 base and its OS-enabled state.
        if (f.vpclmul && f.avx512) b |= vekCpuVpclmul;
        return b;
    }();
    return bits;
}

}  // namespace

extern "C" VEKCORE_API int32_t ownGetFeature(uint64_t mask) {
    // Present only if every bit asked for is present; an empty mask names nothing.
    return (mask != 0 && (feature_bits() & mask) == mask) ? 1 : 0;
}
