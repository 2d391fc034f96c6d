#define VEKCORE_BUILDING 1
#include "vekcore.h"

#include <atomic>

#include "cpu_probe.h"

namespace {

// The usable feature bits.  They are a pure function of the processor and
// the operating system, written once while this library is being loaded: the
// loader runs a library's initializers before those of every object that
// links it and before dlopen returns, so no query can come first, and a
// query is one load and one compare.
std::atomic<uint64_t> g_bits{0};

// Present only if every bit asked for is present; an empty mask names
// nothing, nor does any bit outside vekCpuClmul and vekCpuVpclmul (f holds no
// other).  mask & f is mask itself exactly when every asked bit is present,
// and otherwise mask less at least its lowest missing bit, so at most
// mask - 1; an empty mask gives 0 against 2^64 - 1.  One compare, no branch.
inline int32_t answer(uint64_t mask, uint64_t f) { return (mask - 1) < (mask & f) ? 1 : 0; }

uint64_t probe_bits() {
    const vekcore::CpuFeatures f = vekcore::probe_cpu();
    uint64_t b = 0;
    if (f.pclmul) b |= vekCpuClmul;
    // The 512-bit carry-less multiply needs the EVEX encoding, so it is usable
    // only together with the AVX-512 base and its OS-enabled state.
    if (f.vpclmul && f.avx512) b |= vekCpuVpclmul;
    return b;
}

// A namespace-scope initializer: run by the loader, and needing neither a
// guard nor the C++ runtime.
[[maybe_unused]] const bool g_probed = (g_bits.store(probe_bits(), std::memory_order_relaxed), true);

}  // namespace

extern "C" VEKCORE_API int32_t ownGetFeature(uint64_t mask) {
    return answer(mask, g_bits.load(std::memory_order_relaxed));
}
