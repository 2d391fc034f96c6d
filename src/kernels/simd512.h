// 512-bit carry-less primitives: four blocks per vector.
//
// Needs AVX-512 F/BW/VL and VPCLMULQDQ; Simd512Reflected also GFNI.  Internal
// linkage, as every kernel header.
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
    static VEK_INLINE V zero() { return _mm512_setzero_si512(); }
    static VEK_INLINE V bit_xor(V a, V b) { return _mm512_xor_si512(a, b); }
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

// Simd512 in the bit-reflected domain, for processors with GFNI: a register
// holds rev128(V) in every lane instead of the block value V.  A
// little-endian load with each byte's bits reversed (one GF2P8AFFINEQB, off
// the port the carry-less multiplies use) is exactly rev128 of the block
// values, so the main loop needs no byte shuffle.
//
// For 64-bit a, b: clmul(rev64 a, rev64 b) = rev128(a b) >> 1.  A lane
// multiplier K = k x^32 has bit 0 clear, so the missing shift moves into the
// multiplier: Kr = rev64(K) << 1, and clmul(rev64 a, Kr) = rev128(a K).  Since
// rev128(H x^64 + L) holds rev64 H in its low half and rev64 L in its high
// half, the reflected pair of (Klo, Khi) is (Kr(Khi), Kr(Klo)): rev128 of the
// pair with each half shifted left by one.  With it every fold_xor gives
// rev128 of the normal result, so lo() and hi() turn back to block values
// (rev128 is its own inverse) and everything after them is unchanged.
struct Simd512Reflected : Simd512 {
    // rev128 in every lane: bits reversed in each byte, then the bytes.
    static VEK_INLINE V reflect(V v) { return Simd512::reverse(bits_reversed(v)); }
    static VEK_INLINE V reverse(V raw) { return bits_reversed(raw); }
    static VEK_INLINE V pair(uint64_t lo, uint64_t hi) { return reflected_pair(Simd512::pair(lo, hi)); }
    static VEK_INLINE V pair_from_words(const uint32_t* w) { return reflected_pair(Simd512::pair_from_words(w)); }
    static VEK_INLINE V xor_first(V v, __m128i x) { return _mm512_xor_si512(v, reflect(_mm512_zextsi128_si512(x))); }
    static VEK_INLINE __m256i lo(V v) { return Simd512::lo(reflect(v)); }
    static VEK_INLINE __m256i hi(V v) { return Simd512::hi(reflect(v)); }

private:
    static VEK_INLINE V bits_reversed(V v) {
        // Row i of the matrix 0x8040201008040201 picks bit 7 - i.
        return _mm512_gf2p8affine_epi64_epi8(v, _mm512_maskz_set1_epi64(0xFF, 0x8040201008040201LL), 0);
    }
    static VEK_INLINE V reflected_pair(V k) { return _mm512_maskz_slli_epi64(0xFF, reflect(k), 1); }
};

}  // namespace
}  // namespace vek

#endif
