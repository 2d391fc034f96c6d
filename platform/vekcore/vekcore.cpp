#define VEKCORE_BUILDING 1
#include "vekcore.h"

#include <atomic>

#include "cpu_probe.h"

namespace {

// The feature bits with kProbed set once the processor has been asked.  The
// probe is a pure function of the processor, so racing first calls store the
// same value and any of them may win; afterwards a query is one load.
constexpr uint64_t kProbed = uint64_t{1} << 63;
std::atomic<uint64_t> g_bits{0};

__attribute__((noinline, cold)) uint64_t probe_bits() {
    const vekcore::CpuFeatures f = vekcore::probe_cpu();
    uint64_t b = kProbed;
    if (f.pclmul) b |= vekCpuClmul;
    // The 512-bit carry-less multiply needs the EVEX encoding, so it is usable
    // only together with the AVX-512 base and its OS-enabled state.
    if (f.vpclmul && f.avx512) b |= vekCpuVpclmul;
    g_bits.store(b, std::memory_order_relaxed);
    return b;
}

}  // namespace

extern "C" VEKCORE_API int32_t ownGetFeature(uint64_t mask) {
    uint64_t b = g_bits.load(std::memory_order_relaxed);
    if (__builtin_expect(b == 0, 0)) b = probe_bits();
    // Present only if every bit asked for is present; an empty mask names
    // nothing, and kProbed names no feature.
    return (mask != 0 && (mask & kProbed) == 0 && (b & mask) == mask) ? 1 : 0;
}
