// What this processor and operating system let user code execute, read from
// CPUID and XGETBV.  Shared by vekcore (to answer ownGetFeature) and by the CRC
// module (to choose which instruction-set build of its kernels may run).
#ifndef VEKCORE_CPU_PROBE_H
#define VEKCORE_CPU_PROBE_H

#include <cstdint>

#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <cpuid.h>
#endif

namespace vekcore {

struct CpuFeatures {
    bool sse41 = false;
    bool pclmul = false;
    bool avx2 = false;       // with OS-enabled YMM state
    bool bmi2 = false;
    bool avx512 = false;     // F, CD, BW, DQ and VL with OS-enabled opmask/ZMM state
    bool vpclmul = false;    // VPCLMULQDQ (on its own says nothing about register width)
    bool gfni = false;       // GF2P8AFFINEQB and relatives
};

namespace detail {

inline void cpuid(uint32_t leaf, uint32_t sub, uint32_t r[4]) {
#if defined(_MSC_VER)
    int v[4];
    __cpuidex(v, static_cast<int>(leaf), static_cast<int>(sub));
    for (int i = 0; i < 4; ++i) r[i] = static_cast<uint32_t>(v[i]);
#else
    __cpuid_count(leaf, sub, r[0], r[1], r[2], r[3]);
#endif
}

// XGETBV is only executed once CPUID reports OSXSAVE, so it cannot fault.
inline uint64_t xgetbv0() {
#if defined(_MSC_VER)
    return _xgetbv(0);
#else
    uint32_t lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<uint64_t>(hi) << 32) | lo;
#endif
}

constexpr bool bit(uint32_t word, int n) { return ((word >> n) & 1u) != 0; }

}  // namespace detail

inline CpuFeatures probe_cpu() {
    using detail::bit;
    CpuFeatures f;
    uint32_t r[4];
    detail::cpuid(0, 0, r);
    const uint32_t max_leaf = r[0];
    if (max_leaf < 1) return f;

    detail::cpuid(1, 0, r);
    const uint32_t ecx1 = r[2];
    f.sse41 = bit(ecx1, 19);
    f.pclmul = bit(ecx1, 1);
    const bool osxsave = bit(ecx1, 27);
    const bool avx = bit(ecx1, 28);

    uint64_t xcr0 = 0;
    if (osxsave) xcr0 = detail::xgetbv0();
    // XCR0 bits 1-2: XMM and YMM state; bits 5-7: opmask, ZMM_Hi256, Hi16_ZMM.
    const bool ymm_state = (xcr0 & 0x6) == 0x6;
    const bool zmm_state = ymm_state && (xcr0 & 0xE0) == 0xE0;

    if (max_leaf >= 7) {
        detail::cpuid(7, 0, r);
        const uint32_t ebx7 = r[1], ecx7 = r[2];
        f.avx2 = avx && ymm_state && bit(ebx7, 5);
        f.bmi2 = bit(ebx7, 8);
        f.avx512 = zmm_state && bit(ebx7, 16) /*F*/ && bit(ebx7, 17) /*DQ*/ &&
                   bit(ebx7, 28) /*CD*/ && bit(ebx7, 30) /*BW*/ && bit(ebx7, 31) /*VL*/;
        f.vpclmul = bit(ecx7, 10);
        f.gfni = bit(ecx7, 8);
    }
    return f;
}

}  // namespace vekcore

#endif
