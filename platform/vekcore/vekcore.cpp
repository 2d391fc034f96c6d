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

// Present only if every bit asked for is present; an empty mask names
// nothing, and kProbed names no feature.  With f = b without kProbed,
// mask & f is mask itself exactly when every asked bit is present, and
// otherwise mask less at least its lowest missing bit, so at most mask - 1;
// an empty mask gives 0 against 2^64 - 1.  One compare, no branch.
inline int32_t answer(uint64_t mask, uint64_t b) {
    const uint64_t f = b & ~kProbed;
    return (mask - 1) < (mask & f) ? 1 : 0;
}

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

// The first query of the process, out of line so that the others need no
// stack frame.
__attribute__((noinline, cold)) int32_t probe_and_answer(uint64_t mask) { return answer(mask, probe_bits()); }

}  // namespace

extern "C" VEKCORE_API int32_t ownGetFeature(uint64_t mask) {
    const uint64_t b = g_bits.load(std::memory_order_relaxed);
    if (__builtin_expect(b == 0, 0)) return probe_and_answer(mask);
    return answer(mask, b);
}
