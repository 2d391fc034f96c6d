// The carry-less kernels of every instruction-set build, from this one source.
//
// CMake compiles this file once per build, with VEK_ISA_NS naming the build's
// namespace and with that build's flags only (the rest of the library is plain
// x86-64):
//   isa_baseline        -msse4.1 -mpclmul: x86-64 processors without the
//                       AVX-512 base; no EVEX-encoded instruction may appear
//                       (tests/check_isa.sh disassembles the object);
//   isa_avx512          AVX-512 F/CD/BW/DQ/VL, PCLMULQDQ, AVX2, BMI2: the
//                       128-bit kernels with ternary logic and masked loads;
//   isa_avx512_vpclmul  the same plus VPCLMULQDQ: only the 512-bit kernels, so
//                       the 128-bit ones never depend on that extension.
// Everything the kernels share has internal linkage inside the build's
// namespace, and nothing is optimised across objects, so no build can end up
// calling another build's copy of a helper.
#include <immintrin.h>

#include <cstdint>

#include "crc_fixed/members.h"
#include "vekez4.h"

#ifndef VEK_ISA_NS
#error "compile once per build with -DVEK_ISA_NS=<namespace>"
#endif

namespace vek::VEK_ISA_NS {

#include "common/clmul.inc"
#include "crc_fixed/fold_engine.inc"
#include "isa/kernel_api.inc"

#if !defined(__VPCLMULQDQ__)

uint32_t ownCRCFixedFold_8u(const FixedMember& m, const uint8_t* src, int32_t n, const uint8_t* first,
                            const uint8_t* last) {
    return fixed_fold_engine(m, src, n, first, last);
}

// A 128-bit value whose byte 0 is `b` and every other byte 0xFF.
inline Vec low_byte_mask(uint8_t b) { return _mm_set_epi64x(-1, static_cast<long long>(~uint64_t{0xFF} | b)); }

// A window of n = 1..16 bytes is one value V < 2^(8n) that goes straight to the
// final reduction: V * x^w mod P.  load_head puts byte i in position i, so byte 0
// is masked in position 0; reversing and moving down by 16 - n bytes puts byte
// n-1 in position 0 (the least significant), where it is masked in turn.
uint32_t ownCRCFixedShort_8u(const FixedMember& m, const uint8_t* src, int32_t n, uint8_t first_mask,
                             uint8_t last_mask) {
    const Vec head = _mm_and_si128(load_head(src, n), low_byte_mask(first_mask));
    const Vec v = _mm_shuffle_epi8(byte_reverse(head), shift_right_window(n));
    return fixed_reduce(m, _mm_and_si128(v, low_byte_mask(last_mask)));
}

#endif

}  // namespace vek::VEK_ISA_NS
