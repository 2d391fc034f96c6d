// 256-bit carry-less primitives: two blocks per vector.
//
// Needs AVX2 and VPCLMULQDQ (VEX-encoded on processors without AVX-512, EVEX
// where the unit's flags include AVX-512 VL, which also makes three-input XOR
// one VPTERNLOGQ).  Internal linkage, as every kernel header.
#ifndef VEK_KERNELS_SIMD256_H
#define VEK_KERNELS_SIMD256_H

#include <immintrin.h>

#include <cstdint>

#include "kernels/simd128.h"

namespace vek {
namespace {

// Lane 0 (bits 0..127) holds the lower-addressed block, lane 1 the next one.
struct Simd256 {
    using V = __m256i;
    using Half = Simd128;
    static constexpr int kBytes = 32;
    static constexpr int kBlocks = 2;

    static VEK_INLINE V load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static VEK_INLINE V reverse(V v) {
        const V r = _mm256_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,  //
                                    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        return _mm256_shuffle_epi8(v, r);
    }
    static VEK_INLINE V pair(uint64_t lo, uint64_t hi) {
        const auto l = static_cast<long long>(lo), h = static_cast<long long>(hi);
        return _mm256_set_epi64x(h, l, h, l);
    }
    static VEK_INLINE V pair_from_words(const uint32_t* w) {
        uint64_t v;
        __builtin_memcpy(&v, w, 8);
        return _mm256_unpacklo_epi32(_mm256_setzero_si256(), _mm256_set1_epi64x(static_cast<long long>(v)));
    }
    static VEK_INLINE V fold_xor(V a, V k, V b) {
        const V lo = _mm256_clmulepi64_epi128(a, k, 0x00), hi = _mm256_clmulepi64_epi128(a, k, 0x11);
#if defined(__AVX512VL__)
        return _mm256_ternarylogic_epi64(lo, hi, b, 0x96);
#else
        return _mm256_xor_si256(_mm256_xor_si256(lo, hi), b);
#endif
    }
    static VEK_INLINE V zero() { return _mm256_setzero_si256(); }
    static VEK_INLINE V bit_xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static VEK_INLINE V bit_and(V a, V b) { return _mm256_and_si256(a, b); }
    static VEK_INLINE V byte0_mask(uint8_t m) {
        return _mm256_set_epi64x(-1, -1, -1, static_cast<long long>(~uint64_t{0xFF} | m));
    }
    static VEK_INLINE V top_byte_mask(uint8_t m) {
        return _mm256_set_epi64x(static_cast<long long>(~(uint64_t{0xFF} << 56) | (uint64_t{m} << 56)), -1, -1, -1);
    }
    // As Simd128::and_edge: byte 0 or byte 31 ANDed with m.
    template <bool Top>
    static VEK_INLINE V and_edge(V v, uint8_t m) {
#if defined(__AVX512VL__)
        const V keep = _mm256_load_si256(reinterpret_cast<const __m256i*>(kEdgeKeep.b + (Top ? 96 : 0)));
        return _mm256_ternarylogic_epi32(v, _mm256_set1_epi8(static_cast<char>(m)), keep, 0xE0);
#else
        return bit_and(v, Top ? top_byte_mask(m) : byte0_mask(m));
#endif
    }
    static VEK_INLINE V xor_first(V v, __m128i x) { return _mm256_xor_si256(v, _mm256_zextsi128_si256(x)); }
    static VEK_INLINE __m128i lo(V v) { return _mm256_castsi256_si128(v); }
    static VEK_INLINE __m128i hi(V v) { return _mm256_extracti128_si256(v, 1); }
    static VEK_INLINE V from_halves(__m128i lo, __m128i hi) {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    }
};

}  // namespace
}  // namespace vek

#endif
