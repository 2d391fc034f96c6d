// The tier the library's dispatcher picks: the most capable one whose
// instructions this processor and operating system allow, by the same probe
// (CPUID and XGETBV) the library runs.  The tiers from most to least capable:
//   vpclmul_avx512  pclmul_avx512 + VPCLMULQDQ
//   vpclmul_avx2    AVX2 (YMM state on) + VPCLMULQDQ + PCLMULQDQ + BMI2
//   pclmul_avx512   AVX-512 F/CD/BW/DQ/VL (ZMM state on) + PCLMULQDQ + AVX2 + BMI2
//   pclmul_sse41    PCLMULQDQ + SSE4.1
//   portable        none of these
#include "tier.h"

#include "cpu_probe.h"

const char* vekcrc_tier_name() {
    const vekcore::CpuFeatures f = vekcore::probe_cpu();
    const bool pclmul_avx512 = f.avx512 && f.pclmul && f.avx2 && f.bmi2;
    if (pclmul_avx512 && f.vpclmul) return "vpclmul_avx512";
    if (f.avx2 && f.vpclmul && f.pclmul && f.bmi2) return "vpclmul_avx2";
    if (pclmul_avx512) return "pclmul_avx512";
    if (f.pclmul && f.sse41) return "pclmul_sse41";
    return "portable";
}
