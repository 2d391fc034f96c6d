// 128-bit carry-less primitives: the vector type of the narrowest engine and
// everything the folding body does on single blocks (edge loads, the partial
// last block, the final reduction).
//
// Needs PCLMULQDQ and SSE4.1 (PSHUFB, PBLENDVB).  Compiled into every
// carry-less tier unit with that unit's flags; everything here has internal
// linkage, so no tier can ever call another tier's copy.  Where the unit's
// flags include AVX-512 VL/BW, three-input XOR is one VPTERNLOGQ and short
// loads are byte-masked; otherwise two XORs and bounded scalar loads.
//
// Values are polynomials over GF(2), bit i the coefficient of x^i.  A 16-byte
// block is read as a big-endian 128-bit number (its first byte in bits
// 127..120): an unaligned load followed by a byte reversal.
#ifndef VEK_KERNELS_SIMD128_H
#define VEK_KERNELS_SIMD128_H

#include <immintrin.h>

#include <cstdint>

#define VEK_INLINE inline __attribute__((always_inline))

namespace vek {
namespace {

VEK_INLINE __m128i xor3_128(__m128i a, __m128i b, __m128i c) {
#if defined(__AVX512VL__)
    return _mm_ternarylogic_epi64(a, b, c, 0x96);
#else
    return _mm_xor_si128(_mm_xor_si128(a, b), c);
#endif
}

// Keep masks for one edge byte of a 16-, 32- or 64-byte vector: all ones but
// byte 0 (loaded from the start) or the last byte (loaded so that it ends at
// the table's end).
struct EdgeKeep {
    uint8_t b[128];
};
constexpr EdgeKeep make_edge_keep() {
    EdgeKeep t{};
    for (int j = 1; j < 127; ++j) t.b[j] = 0xFF;
    return t;
}
alignas(64) constexpr EdgeKeep kEdgeKeep = make_edge_keep();

// The 16-byte vector type of the folding body: one block per vector.
struct Simd128 {
    using V = __m128i;
    static constexpr int kBytes = 16;
    static constexpr int kBlocks = 1;

    static VEK_INLINE V load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    // Raw bytes to block values.
    static VEK_INLINE V reverse(V v) {
        return _mm_shuffle_epi8(v, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    }
    // The fold multipliers (lo for the low 64 bits of a block, hi for the high).
    static VEK_INLINE V pair(uint64_t lo, uint64_t hi) {
        return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
    }
    // The pair (w[0] * x^32, w[1] * x^32) from two adjacent 32-bit words: each
    // word moves to the upper half of its 64-bit lane.
    static VEK_INLINE V pair_from_words(const uint32_t* w) {
        return _mm_unpacklo_epi32(_mm_setzero_si128(), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w)));
    }
    // A_lo * k.lo + A_hi * k.hi + B in every block: with k.lo, k.hi standing for
    // x^D and x^(D+64) modulo P', congruent to A * x^D + B.
    static VEK_INLINE V fold_xor(V a, V k, V b) {
        return xor3_128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11), b);
    }
    static VEK_INLINE V zero() { return _mm_setzero_si128(); }
    static VEK_INLINE V bit_xor(V a, V b) { return _mm_xor_si128(a, b); }
    static VEK_INLINE V bit_and(V a, V b) { return _mm_and_si128(a, b); }
    // All ones but byte 0, which is m.
    static VEK_INLINE V byte0_mask(uint8_t m) {
        return _mm_set_epi64x(-1, static_cast<long long>(~uint64_t{0xFF} | m));
    }
    // All ones but the top byte (byte 15), which is m.
    static VEK_INLINE V top_byte_mask(uint8_t m) {
        return _mm_set_epi64x(static_cast<long long>(~(uint64_t{0xFF} << 56) | (uint64_t{m} << 56)), -1);
    }
    // v with byte 0 (Top = false) or byte 15 (Top = true) ANDed with m: with
    // AVX-512 VL one broadcast and one ternary op v & (m | keep) on a keep
    // mask from memory, in place of building the mask in registers.
    template <bool Top>
    static VEK_INLINE V and_edge(V v, uint8_t m) {
#if defined(__AVX512VL__)
        const V keep = _mm_load_si128(reinterpret_cast<const __m128i*>(kEdgeKeep.b + (Top ? 112 : 0)));
        return _mm_ternarylogic_epi32(v, _mm_set1_epi8(static_cast<char>(m)), keep, 0xE0);
#else
        return bit_and(v, Top ? top_byte_mask(m) : byte0_mask(m));
#endif
    }
    // x added to the first block.
    static VEK_INLINE V xor_first(V v, __m128i x) { return _mm_xor_si128(v, x); }
};

// The n bytes at p (1 <= n <= 16) in byte positions 0..n-1, zeros above.
// Reads exactly p[0..n-1].
VEK_INLINE __m128i load_head(const uint8_t* p, int n) {
#if defined(__AVX512BW__) && defined(__AVX512VL__)
    // Bytes outside the mask are neither read nor able to fault, but masked-out
    // bytes in an unmapped page cost a fault-suppression assist (about 600
    // cycles on Zen 5).  So the 16 bytes loaded lie in p's own 4 KiB page,
    // which is mapped: those from p where they fit, else (p in the last 15
    // bytes of its page, n < 16) the 16 ending at byte n-1, which start at most
    // 15 bytes below p, with the message's bytes on top, moved down by a byte
    // shuffle whose control 16-n+j wraps to the zeroed bytes for j >= n.  (Out
    // of line, the rare case made the common one set up a frame.)
    const auto bytes = static_cast<__mmask16>((1u << n) - 1u);
    if (__builtin_expect((reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 16, 1))
        return _mm_maskz_loadu_epi8(bytes, p);
    // The address is formed as an integer: it may lie below the caller's buffer.
    const auto* below = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) - static_cast<uintptr_t>(16 - n));
    const __m128i down = _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                      _mm_set1_epi8(static_cast<char>(16 - n)));
    return _mm_shuffle_epi8(_mm_maskz_loadu_epi8(static_cast<__mmask16>(bytes << (16 - n)), below), down);
#else
    // Two overlapping loads of a fixed size cover any n in a size class; the
    // second is shifted so its bytes already held by the first drop out.
    auto ld64 = [](const uint8_t* q) { uint64_t v; __builtin_memcpy(&v, q, 8); return v; };
    auto ld32 = [](const uint8_t* q) { uint32_t v; __builtin_memcpy(&v, q, 4); return uint64_t{v}; };
    uint64_t lo = 0, hi = 0;
    if (n == 16) {
        return Simd128::load(p);
    } else if (n > 8) {
        lo = ld64(p);
        hi = ld64(p + n - 8) >> (8 * (16 - n));  // 8 <= shift <= 56
    } else if (n == 8) {
        lo = ld64(p);
    } else if (n >= 4) {
        lo = ld32(p) | ((ld32(p + n - 4) >> (8 * (8 - n))) << 32);  // shift 8..32 of a 64-bit value
    } else {
        lo = uint64_t{p[0]} | (uint64_t{p[n / 2]} << (8 * (n / 2))) | (uint64_t{p[n - 1]} << (8 * (n - 1)));
    }
    return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
#endif
}

// Byte-shift controls for a count r of 1..16, read from offset 16 - r.  A PSHUFB
// control byte with bit 7 set yields zero, any other selects the byte named by
// its low four bits.  The window shifts a value left by r bytes; the same window
// with bit 7 flipped shifts right by 16 - r bytes and, as a blend mask, has bit 7
// set exactly at byte positions r..15.  (r = 16: all zero, and the identity.)
alignas(32) constexpr uint8_t kShiftWindow[32] = {
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
};

VEK_INLINE __m128i shift_left_window(int r) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShiftWindow + 16 - r));
}

// The same windows with bit 7 flipped, a table of their own, so that a right
// shift's control is one load.
struct ShiftWindows {
    uint8_t b[32];
};
constexpr ShiftWindows with_bit7_flipped(const uint8_t (&w)[32]) {
    ShiftWindows t{};
    for (int j = 0; j < 32; ++j) t.b[j] = static_cast<uint8_t>(w[j] ^ 0x80u);
    return t;
}
alignas(32) constexpr ShiftWindows kShiftRightWindow = with_bit7_flipped(kShiftWindow);

VEK_INLINE __m128i shift_right_window(int r) {  // shifts right by 16 - r bytes
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShiftRightWindow.b + 16 - r));
}

// Partial step for the last r = 1..15 bytes of a message.  `a` covers every byte
// before them; `tail` is the block value of the message's last 16 bytes, whose
// low r bytes are the new ones.  Returns a value congruent to the whole message:
//   fold128(A >> (128 - 8r)) xor (A << 8r) mod 2^128 xor (tail mod 2^(8r)).
VEK_INLINE __m128i partial_step(__m128i a, __m128i tail, int r, __m128i k128) {
    const __m128i shl = shift_left_window(r);
    const __m128i shr = shift_right_window(r);
    const __m128i hi = _mm_shuffle_epi8(a, shr);
    const __m128i lo = _mm_blendv_epi8(tail, _mm_shuffle_epi8(a, shl), shr);
    return Simd128::fold_xor(hi, k128, lo);
}

// Barrett reduction of a 64-bit V (the low half of v; the high half is zero)
// modulo the 33-bit P', with mu = floor(x^64 / P'):
//   q = ((V >> 32) * mu) >> 32  (at most 33 bits),  R = (V xor q * P') mod 2^32.
// R is V mod P'.
VEK_INLINE uint32_t barrett64(__m128i v, uint64_t mu, uint64_t pprime) {
    const __m128i consts = _mm_set_epi64x(static_cast<long long>(pprime), static_cast<long long>(mu));
    const __m128i t1 = _mm_srli_epi64(v, 32);
    const __m128i t2 = _mm_srli_si128(_mm_clmulepi64_si128(t1, consts, 0x00), 4);
    const __m128i t3 = _mm_clmulepi64_si128(t2, consts, 0x10);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_xor_si128(v, t3)));
}

// R mod P' for R < x^96 (bits 0..95 of r; the rest zero), in two dependent
// multiplies.  mu96 = floor(x^96 / P') without its x^64 term; plo = P'
// without its x^32 term.
//   T = R >> 32                      (64 bits)
//   q = floor(T * (x^64 + mu96) / x^64) = T xor (T * mu96 >> 64), which is
//       floor(R / P') exactly: over GF(2) Barrett with floor(x^96 / P')
//       needs no correction for a dividend below x^96
//   R mod P' = (R xor q * P') mod x^32 = (R xor q * plo) mod x^32.
// kw holds plo in its low, kmu mu96 in its high 64 bits (one register for
// both, or two whose other halves are of no account).
VEK_INLINE uint32_t barrett96(__m128i r, __m128i kw, __m128i kmu) {
    const __m128i t = _mm_srli_si128(r, 4);  // low half: T
    const __m128i u = _mm_clmulepi64_si128(t, kmu, 0x10);
    const __m128i q = _mm_xor_si128(t, _mm_srli_si128(u, 8));  // low half: q
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_xor_si128(r, _mm_clmulepi64_si128(q, kw, 0x00))));
}

// The same for r = R * x^32 (R < x^96): T is the high half of r, which the
// multiplies select as it stands, and R mod x^32 is bits 32..63 of r, so no
// byte shift lies on the path.  The high half of u xor r is q.  kw and kmu
// as for barrett96.
VEK_INLINE uint32_t barrett96_high(__m128i r, __m128i kw, __m128i kmu) {
    const __m128i q = _mm_xor_si128(_mm_clmulepi64_si128(r, kmu, 0x11), r);  // high half: q
    const __m128i qp = _mm_clmulepi64_si128(q, kw, 0x01);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_xor_si128(qp, _mm_srli_epi64(r, 32))));
}

// A * x^32 mod P' for a 128-bit A = H * x^64 + L, in three dependent
// multiplies.  k96 = x^96 mod P'.
//   M = H * k96                      (< 2^96)
//   R1 = M xor L * x^32              (< 2^96, congruent to A * x^32)
//   and R1 mod P' by barrett96, whose T = R1 >> 32 = (M >> 32) xor L.
// kw holds k96 in its low, kmu mu96 in its high 64 bits (as above).
VEK_INLINE uint32_t reduce128(__m128i a, __m128i kw, __m128i kmu, uint32_t plo) {
    const __m128i m = _mm_clmulepi64_si128(a, kw, 0x01);
    const __m128i t = _mm_xor_si128(_mm_srli_si128(m, 4), a);  // low half: T
    const __m128i u = _mm_clmulepi64_si128(t, kmu, 0x10);
    const __m128i q = _mm_xor_si128(t, _mm_srli_si128(u, 8));  // low half: q
    const __m128i r = _mm_clmulepi64_si128(q, _mm_cvtsi32_si128(static_cast<int>(plo)), 0x00);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_xor_si128(m, r)));
}

}  // namespace
}  // namespace vek

#endif
