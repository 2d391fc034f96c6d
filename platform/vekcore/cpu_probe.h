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
    bool vpclmul = false;    // VPCLMULQDQ with OS-enabled YMM state (the register width is another question)
    bool gfni = false;       // GF2P8AFFINEQB and relatives
    bool vbmi = false;       // AVX512_VBMI: VPERMB (usable with the AVX-512 state)
    bool amd = false;        // vendor AuthenticAMD: its AVX-512 cores issue byte shuffles beside the multiplies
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

// The CPUID and XGETBV words the features are read from.
struct CpuidWords {
    uint32_t max_leaf = 0;
    uint32_t ecx1 = 0;              // leaf 1
    uint32_t ebx7 = 0, ecx7 = 0;    // leaf 7, subleaf 0
    uint64_t xcr0 = 0;              // read only when leaf 1 reports OSXSAVE
    uint32_t vendor[3] = {};        // leaf 0: EBX, EDX, ECX ("Auth", "enti", "cAMD" for AMD)
};

// What the words allow: a pure function, so every row of the decision can be
// tested with words no processor at hand reports.
constexpr CpuFeatures decode_cpu(const CpuidWords& w) {
    using detail::bit;
    CpuFeatures f;
    // "AuthenticAMD" as the three little-endian words of leaf 0.
    f.amd = w.vendor[0] == 0x68747541 && w.vendor[1] == 0x69746E65 && w.vendor[2] == 0x444D4163;
    if (w.max_leaf < 1) return f;
    f.sse41 = bit(w.ecx1, 19);
    f.pclmul = bit(w.ecx1, 1);
    const bool osxsave = bit(w.ecx1, 27);
    const bool avx = bit(w.ecx1, 28);
    const uint64_t xcr0 = osxsave ? w.xcr0 : 0;
    // XCR0 bits 1-2: XMM and YMM state; bits 5-7: opmask, ZMM_Hi256, Hi16_ZMM.
    const bool ymm_state = (xcr0 & 0x6) == 0x6;
    const bool zmm_state = ymm_state && (xcr0 & 0xE0) == 0xE0;
    if (w.max_leaf >= 7) {
        f.avx2 = avx && ymm_state && bit(w.ebx7, 5);
        f.bmi2 = bit(w.ebx7, 8);
        f.avx512 = zmm_state && bit(w.ebx7, 16) /*F*/ && bit(w.ebx7, 17) /*DQ*/ && bit(w.ebx7, 28) /*CD*/ &&
                   bit(w.ebx7, 30) /*BW*/ && bit(w.ebx7, 31) /*VL*/;
        // VPCLMULQDQ needs VEX (AVX) or EVEX encoding: usable only with the
        // OS's YMM state at least.
        f.vpclmul = ymm_state && bit(w.ecx7, 10);
        f.gfni = bit(w.ecx7, 8);
        f.vbmi = bit(w.ecx7, 1);
    }
    return f;
}

inline CpuidWords read_cpuid_words() {
    CpuidWords w;
    uint32_t r[4];
    detail::cpuid(0, 0, r);
    w.max_leaf = r[0];
    w.vendor[0] = r[1];
    w.vendor[1] = r[3];
    w.vendor[2] = r[2];
    if (w.max_leaf < 1) return w;
    detail::cpuid(1, 0, r);
    w.ecx1 = r[2];
    if (detail::bit(w.ecx1, 27)) w.xcr0 = detail::xgetbv0();
    if (w.max_leaf >= 7) {
        detail::cpuid(7, 0, r);
        w.ebx7 = r[1];
        w.ecx7 = r[2];
    }
    return w;
}

inline CpuFeatures probe_cpu() { return decode_cpu(read_cpuid_words()); }

}  // namespace vekcore

#endif
