// 512-bit carry-less primitives: four blocks per vector.
//
// Needs AVX-512 F/BW/VL and VPCLMULQDQ.  Internal linkage, as every kernel
// header.
#ifndef VEK_KERNELS_SIMD512_H
#define VEK_KERNELS_SIMD512_H

#include <immintrin.h>

#include <cstdint>

#include "kernels/simd256.h"

namespace vek {
namespace {

// Lane j (bits 128j..128j+127) holds block j of the 64 bytes.  GCC 12 builds
// the 512-bit casts and unmasked extracts on an "undefined" operand that
// -Wmaybe-uninitialized flags; the zero-masking forms give the same
// instructions without it.
struct Simd512 {
    using V = __m512i;
    using Half = Simd256;
    static constexpr int kBytes = 64;
    static constexpr int kBlocks = 4;

    static VEK_INLINE V load(const uint8_t* p) { return _mm512_loadu_si512(p); }
    static VEK_INLINE V reverse(V v) {
        return _mm512_shuffle_epi8(v, _mm512_set4_epi32(0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F));
    }
    static VEK_INLINE V pair(uint64_t lo, uint64_t hi) {
        const auto l = static_cast<long long>(lo), h = static_cast<long long>(hi);
        return _mm512_set4_epi64(h, l, h, l);
    }
    static VEK_INLINE V pair_from_words(const uint32_t* w) {
        uint64_t v;
        __builtin_memcpy(&v, w, 8);
        return _mm512_maskz_unpacklo_epi32(0xFFFF, _mm512_setzero_si512(), _mm512_maskz_set1_epi64(0xFF, static_cast<long long>(v)));
    }
    static VEK_INLINE V fold_xor(V a, V k, V b) {
        return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(a, k, 0x00), _mm512_clmulepi64_epi128(a, k, 0x11),
                                         b, 0x96);
    }
    static VEK_INLINE V bit_and(V a, V b) { return _mm512_and_si512(a, b); }
    static VEK_INLINE V byte0_mask(uint8_t m) {
        return _mm512_set_epi64(-1, -1, -1, -1, -1, -1, -1, static_cast<long long>(~uint64_t{0xFF} | m));
    }
    static VEK_INLINE V top_byte_mask(uint8_t m) {
        return _mm512_set_epi64(static_cast<long long>(~(uint64_t{0xFF} << 56) | (uint64_t{m} << 56)), -1, -1, -1, -1,
                                -1, -1, -1);
    }
    static VEK_INLINE V xor_first(V v, __m128i x) {
        return _mm512_xor_si512(v, _mm512_zextsi128_si512(x));
    }
    static VEK_INLINE __m256i lo(V v) { return _mm512_maskz_extracti64x4_epi64(0xF, v, 0); }
    static VEK_INLINE __m256i hi(V v) { return _mm512_maskz_extracti64x4_epi64(0xF, v, 1); }
};

}  // namespace
}  // namespace vek

#endif
