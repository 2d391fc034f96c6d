// 512-bit carry-less primitives: four blocks per vector.
//
// Needs AVX-512 F/BW/VL and VPCLMULQDQ; Simd512Reflected also GFNI; with
// AVX512_VBMI in the flags a head load after a page start takes VPERMB, and
// Simd512 loads block values by VPERMB and moves head bytes into place by
// VPERMI2B (kPermuteLoads).
// Internal linkage, as every kernel header.
#ifndef VEK_KERNELS_SIMD512_H
#define VEK_KERNELS_SIMD512_H

#include <immintrin.h>

#include <cstdint>

#include "kernels/simd256.h"

namespace vek {
namespace {

// A run of the byte indices 3, 2, 1, 0 at positions 64..67, 0x80 around it
// (Simd512::word_at).
struct WordRun {
    uint8_t b[192];
};
constexpr WordRun make_word_run() {
    WordRun t{};
    for (int j = 0; j < 192; ++j) t.b[j] = j >= 64 && j < 68 ? static_cast<uint8_t>(67 - j) : 0x80;
    return t;
}
alignas(64) constexpr WordRun kWordRun = make_word_run();

// VPERMB indices: byte b of a block value is raw byte b ^ 15 (each 16-byte
// lane reversed).  kHalvesReversal (Simd512::halves_up_reversed) is b ^ 15 -
// 64 modulo 256 below 32 and b ^ 15 + 32 from there.
struct ByteIndex {
    uint8_t b[64];
};
constexpr ByteIndex make_lane_reversal(bool halves) {
    ByteIndex t{};
    for (int j = 0; j < 64; ++j) {
        const int r = j ^ 15;
        t.b[j] = static_cast<uint8_t>(!halves ? r : r < 32 ? r + 192 : r + 32);
    }
    return t;
}
alignas(64) constexpr ByteIndex kLaneReversal = make_lane_reversal(false);
alignas(64) constexpr ByteIndex kHalvesReversal = make_lane_reversal(true);
// Simd512::pair_up_reversed: b ^ 15 - 32 modulo 256 below 16, b ^ 15 + 16
// from there (32 bytes used).
constexpr ByteIndex make_pair_reversal() {
    ByteIndex t{};
    for (int j = 0; j < 32; ++j) t.b[j] = static_cast<uint8_t>((j ^ 15) < 16 ? (j ^ 15) + 224 : (j ^ 15) + 16);
    return t;
}
alignas(64) constexpr ByteIndex kPairReversal = make_pair_reversal();
// All zeros but byte 48, the lowest byte of a vector's last block value
// (Simd512::xor_last_byte).
constexpr ByteIndex make_last_block_byte() {
    ByteIndex t{};
    t.b[48] = 0xFF;
    return t;
}
alignas(64) constexpr ByteIndex kLastBlockByte = make_last_block_byte();

// Lane j (bits 128j..128j+127) holds block j of the 64 bytes.  GCC 12 builds
// the 512-bit casts and unmasked extracts on an "undefined" operand that
// -Wmaybe-uninitialized flags; the zero-masking forms give the same
// instructions without it.
struct Simd512 {
    using V = __m512i;
    using Half = Simd256;
    static constexpr int kBytes = 64;
    static constexpr int kBlocks = 4;
    static constexpr bool kPinLanes = false;  // Windows::pin

    static VEK_INLINE V load(const uint8_t* p) { return _mm512_loadu_si512(p); }
    static VEK_INLINE V reverse(V v) {
        return _mm512_shuffle_epi8(v, _mm512_set4_epi32(0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F));
    }
#if defined(__AVX512VBMI__)
    // With VBMI a byte permute takes its table from memory: the load and the
    // byte reversal are one instruction (and one more moves the bytes too).
    static constexpr bool kPermuteLoads = true;
    static VEK_INLINE V load_reversed(const uint8_t* p) {
        return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_load_si512(kLaneReversal.b), load(p));
    }
    // reverse(raw moved up by 64 - t bytes), 1 <= t <= 64: the block values
    // of raw[0..t-1] at byte positions 64-t..63, zeros below.  Index (b ^ 15)
    // + t picks raw byte (b ^ 15) + t - 64 from the second table where that
    // is >= 0 and a byte of the zero first table where it is not.
    static VEK_INLINE V up_reversed(V raw, int t) {
        const V index = _mm512_add_epi8(_mm512_load_si512(kLaneReversal.b), _mm512_set1_epi8(static_cast<char>(t)));
        return _mm512_maskz_permutex2var_epi8(~__mmask64{0}, _mm512_setzero_si512(), index, raw);
    }
    // A message of 32 < n <= 64 bytes from lo, its first 32 bytes, and hi,
    // its last 32: its block values at raw byte positions s..63 (s = 64 -
    // n), zeros below.  Raw byte q < 32 is lo[q - s], q >= 32 is hi[q - 32]
    // (message byte q - s either way): index (b ^ 15) - s in the lower half,
    // where a negative one (97..127 in the low seven bits) picks a zero byte
    // of hi's upper half and lo's upper half is never read, and (b ^ 15) +
    // 32, hi's byte q - 32, in the upper.
    static VEK_INLINE V halves_up_reversed(__m256i lo, __m256i hi, int n) {
        const V index = _mm512_add_epi8(_mm512_load_si512(kHalvesReversal.b),
                                        widen(_mm256_set1_epi8(static_cast<char>(n))));
        return _mm512_maskz_permutex2var_epi8(~__mmask64{0}, _mm512_castsi256_si512(lo), index, widen(hi));
    }
    // The same for 16 < n <= 32 bytes from their first and last 16, lo and
    // hi, into two blocks (a 256-bit permute: five index bits and the table
    // bit 5): index (b ^ 15) - s (s = 32 - n) below 16, where a negative one
    // (49..63 in the low six bits) picks a zero byte of hi's upper half, and
    // (b ^ 15) + 16 from there.
    static VEK_INLINE __m256i pair_up_reversed(__m128i lo, __m128i hi, int n) {
        const __m256i index = _mm256_add_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(kPairReversal.b)),
                                              widen_quarter(_mm_set1_epi8(static_cast<char>(n))));
        return _mm256_maskz_permutex2var_epi8(~__mmask32{0}, _mm256_castsi128_si256(lo), index, widen_quarter(hi));
    }
#else
    static constexpr bool kPermuteLoads = false;
    static VEK_INLINE V load_reversed(const uint8_t* p) { return reverse(load(p)); }
#endif
    // v with x added onto its byte 48, the lowest byte of its last block
    // value: raw byte 63 of a vector.
    static VEK_INLINE V xor_last_byte(V v, uint8_t x) {
        // v ^ (x broadcast & byte 48 only): one broadcast, one ternary op.
        return _mm512_ternarylogic_epi32(v, _mm512_set1_epi8(static_cast<char>(x)), _mm512_load_si512(kLastBlockByte.b),
                                         0x78);
    }
    // The two blocks of a 256-bit a times the multipliers of their low and
    // high halves, added (fold_xor's products without b).
    static VEK_INLINE __m256i fold_half(__m256i a, __m256i klo, __m256i khi) {
        return _mm256_xor_si256(_mm256_clmulepi64_epi128(a, klo, 0x00), _mm256_clmulepi64_epi128(a, khi, 0x11));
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
    // The same with the multipliers of the low and the high halves in two
    // registers (or memory operands), and without b.
    static VEK_INLINE V fold_xor(V a, V klo, V khi, V b) {
        return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(a, klo, 0x00),
                                         _mm512_clmulepi64_epi128(a, khi, 0x11), b, 0x96);
    }
    static VEK_INLINE V fold(V a, V klo, V khi) {
        return _mm512_xor_si512(_mm512_clmulepi64_epi128(a, klo, 0x00), _mm512_clmulepi64_epi128(a, khi, 0x11));
    }
    static VEK_INLINE V zero() { return _mm512_setzero_si512(); }
    static VEK_INLINE V bit_xor(V a, V b) { return _mm512_xor_si512(a, b); }
    static VEK_INLINE V bit_and(V a, V b) { return _mm512_and_si512(a, b); }
    static VEK_INLINE V xor_first(V v, __m128i x) {
        return _mm512_xor_si512(v, _mm512_zextsi128_si512(x));
    }
    // x in the lower half, zeros above (a VEX write of x's register already
    // clears them; the cast and zero-extension intrinsics of GCC 12 warn).
    static VEK_INLINE V widen(__m256i x) { return _mm512_maskz_inserti64x4(0xFF, _mm512_setzero_si512(), x, 0); }
    static VEK_INLINE __m256i widen_quarter(__m128i x) {
        return _mm256_maskz_inserti32x4(0xFF, _mm256_setzero_si256(), x, 0);
    }
    static VEK_INLINE __m256i lo(V v) { return _mm512_maskz_extracti64x4_epi64(0xF, v, 0); }
    static VEK_INLINE __m256i hi(V v) { return _mm512_maskz_extracti64x4_epi64(0xF, v, 1); }
    using Blocks = Simd512;
    static VEK_INLINE V load_aligned(const uint64_t* q) { return _mm512_load_si512(q); }
    // The eight words w[0..7] as 64-bit lanes, 128-bit lanes in reverse
    // order: lane i holds (w[6-2i], w[7-2i]).  With w0 given, it replaces
    // w[0] (in the low half of lane 3).
    static VEK_INLINE V lane_pairs_reversed(const uint32_t* w) {
        const V q = _mm512_maskz_cvtepu32_epi64(0xFF, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w)));
        return _mm512_maskz_shuffle_i64x2(0xFF, q, q, 0x1B);
    }
    static VEK_INLINE V lane_pairs_reversed(const uint32_t* w, uint32_t w0) {
        return _mm512_mask_set1_epi64(lane_pairs_reversed(w), 0x40, static_cast<long long>(w0));
    }
    // The four 128-bit lanes added: 256 bits, then 128.  Four instructions
    // where three side-by-side extracts and two XORs take five; on Zen 5 the
    // halving gave short messages 2-4 % more throughput.
    static VEK_INLINE __m128i lanes_sum(V v) {
        const __m256i h = _mm256_xor_si256(lo(v), hi(v));
        return _mm_xor_si128(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
    }
    // Register values to block values and back: the same here.
    static VEK_INLINE V to_blocks(V v) { return v; }
    static VEK_INLINE V from_blocks(V v) { return v; }

    // v with byte `pos` ANDed with m.  A blend of v AND m into v: no
    // all-ones vector, which compilers make with a VPTERNLOGD that AMD cores
    // do not treat as independent of its register's old value (a chain from
    // whatever last wrote it, often the previous call's end).
    static VEK_INLINE V and_byte(V v, int pos, uint8_t m) {
        return _mm512_mask_mov_epi8(v, __mmask64{1} << pos, _mm512_and_si512(v, _mm512_set1_epi8(static_cast<char>(m))));
    }
    // v with byte 0 (Top = false) or byte 63 (Top = true) ANDed with m: one
    // broadcast and one ternary op v & (m | keep), the keep mask from memory.
    template <bool Top>
    static VEK_INLINE V and_edge(V v, uint8_t m) {
        return _mm512_ternarylogic_epi32(v, _mm512_set1_epi8(static_cast<char>(m)),
                                         _mm512_load_si512(kEdgeKeep.b + (Top ? 64 : 0)), 0xE0);
    }
    // The four bytes of w, most significant first, at byte positions q..q+3
    // of a vector and the next one (0 <= q <= 63): word_at the part in the
    // first, word_spill the bytes from position 64 on, in the second, zeros
    // elsewhere.  Every 16-byte lane of the broadcast holds w's bytes at 0..3,
    // and one byte shuffle picks them: its control is kWordRun seen from
    // 64 - q (128 - q for the next vector), the run 3, 2, 1, 0 at positions
    // q..q+3 and 0x80 (a zero) at every other.  Three instructions, no mask
    // register and no rotation: 2-5 % more throughput for short messages on
    // Zen 5 than a rotated broadcast and a byte mask.
    static VEK_INLINE V word_at(int q, uint32_t w) {
        return _mm512_shuffle_epi8(_mm512_set1_epi32(static_cast<int>(w)), _mm512_loadu_si512(kWordRun.b + 64 - q));
    }
    // w's bytes, most significant first, at byte positions 0..3, zeros above.
    // The bytes swap in the vector: w itself stays in its register.
    static VEK_INLINE V word_first(uint32_t w) {
        const V x = _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<int>(w));
        const V swap = _mm512_set_epi32(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0x00010203);
        return _mm512_shuffle_epi8(x, swap);
    }
    // The same in a 128-bit and a 256-bit vector.
    static VEK_INLINE __m128i word_first_quarter(uint32_t w) {
        return _mm_cvtsi32_si128(static_cast<int>(__builtin_bswap32(w)));
    }
    static VEK_INLINE __m256i word_first_half(uint32_t w) {
        return _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, static_cast<int>(__builtin_bswap32(w)));
    }
    // w in bits 96..127 of the first block, zeros elsewhere.
    static VEK_INLINE V word_top(uint32_t w) {
        return _mm512_zextsi128_si512(_mm_insert_epi32(_mm_setzero_si128(), static_cast<int>(w), 3));
    }
    static VEK_INLINE V word_spill(int q, uint32_t w) {
        return _mm512_shuffle_epi8(_mm512_set1_epi32(static_cast<int>(w)), _mm512_loadu_si512(kWordRun.b + 128 - q));
    }
    // The 64 - s bytes at p in byte positions s..63 (0 <= s <= 63), zeros
    // below; reads exactly p[0..63-s].  One masked load when the 64 bytes
    // before p + 64 - s lie in p's page: the masked-out bytes below p then
    // cannot be in an unmapped page, where even a suppressed fault takes an
    // assist of hundreds of cycles.  Otherwise the bytes are loaded at p and
    // moved up by s: with VBMI by one byte permute, without it whole 16-byte
    // lanes by s / 16 with a lane permute, then s % 16 bytes inside the lanes
    // with the two byte shuffles of a funnel shift whose lower half comes from
    // the next lower lane.
    static VEK_INLINE V load_high(const uint8_t* p, int s) {
        const uintptr_t a = reinterpret_cast<uintptr_t>(p);
        // The one masked load falls through; the permute, for the first 63
        // bytes of a page, is laid out of line.
        if (__builtin_expect((a & 4095) >= static_cast<uintptr_t>(s), 1))
            return _mm512_maskz_loadu_epi8(~__mmask64{0} << s,
                                           reinterpret_cast<const void*>(a - static_cast<uintptr_t>(s)));
        const V x = _mm512_maskz_loadu_epi8(~__mmask64{0} >> s, p);
#if defined(__AVX512VBMI__)
        // Byte b takes byte b - s, in one permute.
        alignas(64) static constexpr uint8_t kIota[64] = {
            0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
            22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
            44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
        const V index = _mm512_sub_epi8(_mm512_load_si512(kIota), _mm512_set1_epi8(static_cast<char>(s)));
        return _mm512_maskz_permutexvar_epi8(~__mmask64{0} << s, index, x);
#else
        const int lanes = s >> 4, bytes = s & 15;
        const V iota = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
        const V up = _mm512_maskz_permutexvar_epi64(static_cast<__mmask8>(0xFFu << (2 * lanes)),
                                                    _mm512_sub_epi64(iota, _mm512_set1_epi64(2 * lanes)), x);
        const V below = _mm512_maskz_permutexvar_epi64(static_cast<__mmask8>(0xFFu << (2 * lanes + 2)),
                                                       _mm512_sub_epi64(iota, _mm512_set1_epi64(2 * lanes + 2)), x);
        const V shl = _mm512_maskz_broadcast_i32x4(0xFFFF, shift_left_window(bytes));
        const V shr = _mm512_maskz_broadcast_i32x4(0xFFFF, shift_right_window(bytes));
        return _mm512_or_si512(_mm512_shuffle_epi8(up, shl), _mm512_shuffle_epi8(below, shr));
#endif
    }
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
    static constexpr bool kPinLanes = true;  // Windows::pin
    // rev128 in every lane: bits reversed in each byte, then the bytes.
    static VEK_INLINE V reflect(V v) { return Simd512::reverse(bits_reversed(v)); }
    static VEK_INLINE V reverse(V raw) { return bits_reversed(raw); }
    static constexpr bool kPermuteLoads = false;
    static VEK_INLINE V load_reversed(const uint8_t* p) { return reverse(load(p)); }
    static VEK_INLINE V pair(uint64_t lo, uint64_t hi) { return reflected_pair(Simd512::pair(lo, hi)); }
    static VEK_INLINE V pair_from_words(const uint32_t* w) { return reflected_pair(Simd512::pair_from_words(w)); }
    static VEK_INLINE V xor_first(V v, __m128i x) { return _mm512_xor_si512(v, reflect(_mm512_zextsi128_si512(x))); }
    static VEK_INLINE __m256i lo(V v) { return Simd512::lo(reflect(v)); }
    static VEK_INLINE __m256i hi(V v) { return Simd512::hi(reflect(v)); }
    static VEK_INLINE V to_blocks(V v) { return reflect(v); }
    static VEK_INLINE V from_blocks(V v) { return reflect(v); }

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
