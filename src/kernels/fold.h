// The folding body: every carry-less CRC of the library, for every tier.
//
// One template serves the fixed byte-aligned CRCs, the bit-window CRCs and
// the generic CRC, with a record or with a built-in polynomial's constants.
// Its parameters:
//   Engine<S, A>  the vector type S (Simd128, Simd256, Simd512: 16, 32 or 64
//                 bytes) and the number A of independent accumulators of the
//                 main loop, folding from the message's start;
//   WindowEngine<S>  four 512-bit accumulators over 256-byte windows aligned
//                 to the message's end (Windows below), S = Simd512 or
//                 Simd512Reflected;
//   C             where the constants come from: RecordConstants reads a
//                 caller's vekCRCOptPoly, BuiltinConstants<P> has the record
//                 of a built-in polynomial P folded into immediates;
//   E             how the edge blocks are loaded: PlainEdges as they are,
//                 MaskedEdges with byte 0 and byte n-1 ANDed with the masks
//                 of a bit window (in registers, after the loads).
// The companion's CRCs of any width 3..64 in either bit order run the same
// passes, starts and merges in a 64-bit frame (fold64 below): a bit-order
// choice of loads and products (InFrame64), the record's constants
// (Fold64Constants) and a 64-bit Barrett reduction in place of the 32-bit one.
// A tier unit includes this header and the vector headers it can run, and
// instantiates the body through make_table() (and make_fold64_table()).  Everything here has internal
// linkage, so each tier gets its own copy compiled with its own flags.
//
// Arithmetic is left-aligned: for degree d, s = 32 - d and P' = P * x^s, so one
// 32-bit reduction serves every degree.  For the n message bytes read
// big-endian as M and I = (init * x^s) mod x^32 (only the low d bits of init
// survive), the left-aligned CRC is (M * x^32 + I * x^(8n)) mod P', and the CRC
// is that shifted right by s.  I is added onto the top 32 bits of block 0,
// i.e. onto the first four message bytes, which is the same sum.
//
// What is read: exactly p[0..n-1].  n <= 16 is read byte-exactly by
// load_head.  Longer messages are read by whole vectors and blocks, each step
// first checking that its bytes remain, and, when 1..15 bytes are left over,
// once more by the last 16 bytes (the tail).  Byte 0 is read only by the
// first load and byte n-1 only by the last one, a vector when the steps end
// exactly at n and the tail otherwise: those two loads are where MaskedEdges
// applies a bit window's masks, so a window folds exactly like a message of
// its length.  The end-aligned windows read the same bytes: the head's first
// vector by one masked load that never reaches into another page than byte
// 0's, every other vector whole, the last one ending at byte n-1.  With
// permuting loads (VBMI) no load is masked: a head's first vector comes from
// p[0..63] where n >= 64, a message of 17..64 bytes from its first and its
// last 16 or 32 bytes, and the bytes are moved into place in registers.
#ifndef VEK_KERNELS_FOLD_H
#define VEK_KERNELS_FOLD_H

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

#include "kernels/builtins.h"
#include "kernels/kernel_table.h"
#include "kernels/records.h"
#include "kernels/simd128.h"
#include "kernels/window_field.h"
#include "vekez4.h"

namespace vek {
namespace {

// Index into the record of the pair folding a block forward by `blocks`
// 16-byte blocks: for m = 1..8, k[2m-1] = x^(128m - 32) and k[2m] =
// x^(128m + 32) mod P' (as the upper half of a 64-bit lane, x^(128m) and
// x^(128m + 64)); (k[17], k[18]) fold by 16 blocks (2048 bits).
constexpr int fold_index(int blocks) { return blocks == 16 ? 17 : 2 * blocks - 1; }

// A word w for the low half of one register and mu96 = floor(x^96 / P')
// without its x^64 term for the high half of another, as the reductions
// (reduce128, barrett96) take them; the other halves are of no account.
struct Mu96Pair {
    __m128i w, mu96;
};

// Constants read from a caller's record.
struct RecordConstants {
    const vekCRCOptPoly* r;

    // From a kernel's arguments.
    static VEK_INLINE RecordConstants of(const vekCRCOptPoly* rec) { return {rec}; }
    static VEK_INLINE int shift(int32_t degree) { return 32 - degree; }

    // The multipliers folding every block of an S vector forward by `blocks`.
    template <class S>
    VEK_INLINE typename S::V fold(int blocks) const {
        return S::pair_from_words(&r->k[fold_index(blocks)]);
    }
    VEK_INLINE uint32_t k96() const { return r->k[1]; }
    VEK_INLINE uint64_t mu() const { return r->mu; }
    VEK_INLINE uint64_t pprime(int s) const { return r->poly << s; }
    VEK_INLINE uint32_t plo(int s) const { return static_cast<uint32_t>(r->poly << s); }
    // The record holds the lane constants of distances 0..7 only.
    static constexpr int kMergeVectors = 2;
    static constexpr bool kMergeHigh = false;  // lane products below x^96
    // Lane i of 512-bit vector j (j = 2, 3) of a 256-byte window is d = 15 - 4j
    // - i blocks before its end: its pair (x^(128d + 32), x^(128d + 96)) mod P'
    // is (k[2d], k[2d+1]), with x^32 mod P' = plo for d = 0.
    template <class B>
    VEK_INLINE typename B::V merge(int j, int s) const {
        return j == 3 ? B::lane_pairs_reversed(&r->k[0], plo(s)) : B::lane_pairs_reversed(&r->k[8]);
    }
    // The multipliers of the low and the high halves: the same register.
    template <class B>
    VEK_INLINE typename B::V merge_low(int j, int s) const {
        return merge<B>(j, s);
    }
    template <class B>
    VEK_INLINE typename B::V merge_high(int j, int s) const {
        return merge<B>(j, s);
    }
    // Those of the last two lanes in a 256-bit vector: (k[2], k[3]) for d =
    // 1, (plo, k[1]) for d = 0.
    template <class B>
    VEK_INLINE __m256i merge_pair_low(int s) const {
        const __m128i d1 = _mm_cvtepu32_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&r->k[2])));
        const __m128i d0 = _mm_insert_epi32(_mm_cvtsi32_si128(static_cast<int>(plo(s))), static_cast<int>(r->k[1]), 2);
        return _mm256_inserti128_si256(_mm256_castsi128_si256(d1), d0, 1);
    }
    template <class B>
    VEK_INLINE __m256i merge_pair_high(int s) const {
        return merge_pair_low<B>(s);
    }
    // mu96 = floor(x^96 / P') without its x^64 term, in the high 64 bits
    // (the low ones of no account), from mu = floor(x^64 / P') and k[0] =
    // x^64 mod P': x^96 = x^32 (mu P' + k0), so floor(x^96 / P') = x^32 mu +
    // floor(x^32 k0 / P'), and by Barrett with mu the last term is
    // (k0 * mu) >> 32 (k0 * mu < x^64).  One multiply on two loads: bytes
    // 12..19 of the record are mu >> 32 = 1 (mu has 33 bits) and k0, i.e.
    // k0 x^32 + 1, and (k0 x^32 + 1) * mu = (k0 * mu) x^32 + mu has
    // (k0 * mu) >> 32 as its high half (mu stays below x^33); mu's low 32
    // bits go on above it by one byte shift of bytes 8..11.  Reads bytes
    // 8..27 of the record.
    VEK_INLINE __m128i mu96_high() const {
        const auto* b = reinterpret_cast<const uint8_t*>(r);
        const __m128i mu = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 8));  // low half: mu
        const __m128i k0x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 12));
        return _mm_xor_si128(_mm_clmulepi64_si128(k0x, mu, 0x00), _mm_slli_si128(mu, 12));
    }
    // The pair the reductions take: w in the low half of one register, mu96
    // in the high half of the other.
    VEK_INLINE Mu96Pair with_mu96(uint32_t w) const { return {_mm_cvtsi32_si128(static_cast<int>(w)), mu96_high()}; }
};

// The record of Poly made at compile time: every constant an immediate.
template <uint64_t Poly>
struct BuiltinConstants {
    static constexpr vekCRCOptPoly kRecord = make_opt_poly(Poly);
    static constexpr int kShift = 32 - gf2::degree_of(Poly);
    static constexpr uint64_t kMu96 = gf2::barrett_mu96_low(gf2::pprime_low(Poly));

    // From a kernel's arguments, which name the same polynomial.
    static VEK_INLINE BuiltinConstants of(const vekCRCOptPoly*) { return {}; }
    static VEK_INLINE int shift(int32_t) { return kShift; }

    template <class S>
    VEK_INLINE typename S::V fold(int blocks) const {
        return S::pair(uint64_t{kRecord.k[fold_index(blocks)]} << 32, uint64_t{kRecord.k[fold_index(blocks) + 1]} << 32);
    }
    VEK_INLINE uint32_t k96() const { return kRecord.k[1]; }
    VEK_INLINE uint64_t mu() const { return kRecord.mu; }
    VEK_INLINE uint64_t pprime(int s) const { return Poly << s; }
    VEK_INLINE uint32_t plo(int s) const { return static_cast<uint32_t>(Poly << s); }
    VEK_INLINE Mu96Pair with_mu96(uint32_t w) const {  // as the record's, in one register
        const __m128i k = _mm_set_epi64x(static_cast<long long>(kMu96), static_cast<long long>(w));
        return {k, k};
    }

    static constexpr int kMergeVectors = 4;
    // The lane products come out times x^32, below x^128: the Barrett step's
    // T is then the sum's high half, which a multiply selects without a shift.
    static constexpr bool kMergeHigh = true;
    struct MergeTable {
        alignas(64) uint64_t q[8][8];
    };
    // Lane i of 512-bit vector j of a 256-byte window, d = 15 - 4j - i blocks
    // before its end: (x^(128d + 32), x^(128d + 96)) mod P', each in the upper
    // half of its 64-bit lane (times x^32), at q[2j] and again at q[2j + 1]:
    // each multiply of a lane's halves then takes its multiplier from a
    // memory operand of its own, no load ahead of it.
    static constexpr MergeTable make_merge() {
        MergeTable t{};
        const uint32_t plo = gf2::pprime_low(Poly);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 4; ++i) {
                const uint32_t d = static_cast<uint32_t>(15 - 4 * (j / 2) - i);
                t.q[j][2 * i] = uint64_t{gf2::xpow_mod(128 * d + 32, plo)} << 32;
                t.q[j][2 * i + 1] = uint64_t{gf2::xpow_mod(128 * d + 96, plo)} << 32;
            }
        return t;
    }
    static constexpr MergeTable kMerge = make_merge();

    template <class B>
    VEK_INLINE typename B::V merge_low(int j, int) const {
        return B::load_aligned(merge_table()[2 * j]);
    }
    template <class B>
    VEK_INLINE typename B::V merge_high(int j, int) const {
        return B::load_aligned(merge_table()[2 * j + 1]);
    }
    template <class B>
    VEK_INLINE __m256i merge_pair_low(int) const {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(merge_table()[6] + 4));
    }
    template <class B>
    VEK_INLINE __m256i merge_pair_high(int) const {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(merge_table()[7] + 4));
    }
    // The table through a pointer the compiler cannot see into: it would
    // otherwise take the two copies for one constant and load it into a
    // register first (one instruction more per vector).
    static VEK_INLINE const uint64_t (*merge_table())[8] {
        const uint64_t(*q)[8] = kMerge.q;
        __asm__("" : "+r"(q));
        return q;
    }
};

struct PlainEdges {
    static constexpr bool kMasks = false;
    template <class S>
    VEK_INLINE typename S::V first(typename S::V raw) const {
        return raw;
    }
    template <class S>
    VEK_INLINE typename S::V last(typename S::V raw) const {
        return raw;
    }
    VEK_INLINE __m128i last_of_value(__m128i v) const { return v; }
};

// A bit window's edge bytes, masked in the raw loads that hold them: byte 0
// is byte position 0 of the first load, byte n-1 the highest byte position
// of the last (or, in a message of up to 16 bytes, the lowest of its value).
struct MaskedEdges {
    static constexpr bool kMasks = true;
    uint8_t first_mask, last_mask;

    // Those of the window srcBitOffset .. bitLen-1 (window_field.h).
    static VEK_INLINE MaskedEdges of_window(int32_t srcBitOffset, int32_t bitLen) {
        return {first_byte_mask(srcBitOffset), last_byte_mask(bitLen)};
    }

    template <class S>
    VEK_INLINE typename S::V first(typename S::V raw) const {
        return S::template and_edge<false>(raw, first_mask);
    }
    template <class S>
    VEK_INLINE typename S::V last(typename S::V raw) const {
        return S::template and_edge<true>(raw, last_mask);
    }
    // The same on a value whose least significant byte is byte n-1.
    VEK_INLINE __m128i last_of_value(__m128i v) const { return Simd128::and_edge<false>(v, last_mask); }
};

template <class S, int A>
struct Engine {
    using Simd = S;
    static constexpr int kLanes = A;
    static constexpr bool kEndAligned = false;
};

// Four 512-bit accumulators over 256-byte windows aligned to the message's
// end (Windows below); S is Simd512 or Simd512Reflected.
template <class S, int U = 1>
struct WindowEngine {
    using Simd = S;
    static constexpr bool kEndAligned = true;
    static constexpr int kUnroll = U;  // windows per pass of the loop: 1 or 2
};

// The left-aligned register start: init's bits at and above the degree drop.
VEK_INLINE uint32_t register_start(uint32_t init, int s) { return static_cast<uint32_t>(uint64_t{init} << s); }

template <class C>
VEK_INLINE uint32_t reduce(__m128i a, const C& c, int s) {
    const Mu96Pair k = c.with_mu96(c.k96());
    return reduce128(a, k.w, k.mu96, c.plo(s)) >> s;
}

// I on the top 32 bits of a block value.
VEK_INLINE __m128i on_top(uint32_t i) { return _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(i)), 12); }

// n = 1..16.  v = the bytes as a block value padded with zeros on the right
// (M * x^(128 - 8n)) with I on its top 32 bits.
//   n >= 4 or I = 0: v >> (128 - 8n) = M + I * x^(8n - 32) is congruent to the
//                    message with I on its first four bytes: the final
//                    reduction.  Byte n-1 is then byte position 0.
//   otherwise:       I reaches below the message's end; v >> (96 - 8n) =
//                    M * x^32 + I * x^(8n) < 2^56 is already the 64-bit value
//                    the Barrett step takes.  Windows (I = 0) never come here.
template <class C, class E>
VEK_INLINE uint32_t short_crc(const uint8_t* p, int n, uint32_t i, int s, const C& c, const E& e) {
    const __m128i v = _mm_xor_si128(Simd128::reverse(e.template first<Simd128>(load_head(p, n))), on_top(i));
    if (n < 4 && i != 0) return barrett64(_mm_shuffle_epi8(v, shift_right_window(n + 4)), c.mu(), c.pprime(s)) >> s;
    return reduce(e.last_of_value(_mm_shuffle_epi8(v, shift_right_window(n))), c, s);
}

template <class S, int A>
struct Lanes {
    typename S::V v[A];
};

// Loops over lanes are unrolled in full, so that the lanes live in registers.
#define VEK_EACH_LANE _Pragma("GCC unroll 16")

// One pass: chunk j of acc folded forward by A chunks onto the A chunks at
// p + pos.  When the pass ends at byte n-1 (only the last pass can), its last
// chunk holds that byte and takes the window's last mask.
// Lanes j < Z are zero before the pass: they take their chunk as it is.
// With Permute, S loads every chunk as block values in one instruction
// (S::load_reversed) and the caller applies the last mask (Windows).
template <class S, int A, class E, int Z = 0, bool Permute = false>
VEK_INLINE void pass(Lanes<S, A>& acc, typename S::V k, const uint8_t* p, int64_t n, int64_t pos, const E& e) {
    constexpr int64_t kPass = int64_t{A} * S::kBytes;
    static_assert(Z < A, "the last lane holds the head's end");
    VEK_EACH_LANE
    for (int j = 0; j < A - 1; ++j) {
        const uint8_t* q = p + pos + j * S::kBytes;
        typename S::V chunk;
        if constexpr (Permute)
            chunk = S::load_reversed(q);
        else
            chunk = S::reverse(S::load(q));
        acc.v[j] = j < Z ? chunk : S::fold_xor(acc.v[j], k, chunk);
    }
    const uint8_t* q = p + pos + (A - 1) * S::kBytes;
    if constexpr (Permute) {
        acc.v[A - 1] = S::fold_xor(acc.v[A - 1], k, S::load_reversed(q));
    } else {
        typename S::V raw = S::load(q);
        if constexpr (E::kMasks)
            if (pos + kPass == n) raw = e.template last<S>(raw);
        acc.v[A - 1] = S::fold_xor(acc.v[A - 1], k, S::reverse(raw));
    }
}

// The sum of v[0..N-1] as a tree of additions, log2(N) deep.
template <class S, int N>
VEK_INLINE typename S::V xor_tree(const typename S::V* v) {
    if constexpr (N == 1)
        return v[0];
    else
        return S::bit_xor(xor_tree<S, N / 2>(v), xor_tree<S, N - N / 2>(v + N / 2));
}

// The product a * k of every block, the low half of each block of a times
// the high half of k's and the high half times the low (Crossed), or each
// half times its own, plus b (one three-input XOR where the tier has it).
template <bool Crossed>
VEK_INLINE __m128i fold_add(__m128i a, __m128i k, __m128i b) {
    return xor3_128(_mm_clmulepi64_si128(a, k, Crossed ? 0x10 : 0x00),
                    _mm_clmulepi64_si128(a, k, Crossed ? 0x01 : 0x11), b);
}
#if defined(__VPCLMULQDQ__)
template <bool Crossed>
VEK_INLINE __m256i fold_add(__m256i a, __m256i k, __m256i b) {
    const __m256i lo = _mm256_clmulepi64_epi128(a, k, Crossed ? 0x10 : 0x00);
    const __m256i hi = _mm256_clmulepi64_epi128(a, k, Crossed ? 0x01 : 0x11);
#if defined(__AVX512VL__)
    return _mm256_ternarylogic_epi64(lo, hi, b, 0x96);
#else
    return _mm256_xor_si256(_mm256_xor_si256(lo, hi), b);
#endif
}
#endif
#if defined(__VPCLMULQDQ__) && defined(__AVX512F__)
template <bool Crossed>
VEK_INLINE __m512i fold_add(__m512i a, __m512i k, __m512i b) {
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(a, k, Crossed ? 0x10 : 0x00),
                                     _mm512_clmulepi64_epi128(a, k, Crossed ? 0x01 : 0x11), b, 0x96);
}
#endif

// S is the 64-bit frame's (InFrame64 below); and S's lanes are kept each in
// its register across a pass (fold_down): for the frame's MSB-first 128-bit
// lanes g++ 12 otherwise carries one lane through a spare register, a copy
// per pass on the chain (llvm-mca-19: 33 -> 32 cycles per 128 bytes on
// znver3; with 256-bit lanes the barrier costs on icelake-server instead).
template <class S, class = void>
constexpr bool kInFrame64 = false;
template <class S>
constexpr bool kInFrame64<S, std::void_t<decltype(S::kCrossed)>> = true;
template <class S, class = void>
constexpr bool kPinPass = false;
template <class S>
constexpr bool kPinPass<S, std::void_t<decltype(S::kCrossed)>> = S::kCrossed && S::kBytes == 16;

// The 64-bit frame's constants (below) also merge two 512-bit lanes in one
// multiply level.
template <bool Refl>
struct Fold64Constants;
template <class C>
constexpr bool kMerges512 = false;
template <bool Refl>
constexpr bool kMerges512<Fold64Constants<Refl>> = true;

// All A lanes of 16 or 32 bytes at once into one block: block b of lane j
// folded forward by the blocks after it, (A - 1 - j) * kBlocks + kBlocks - 1 - b
// (at most 7, which the record holds), the products added by a tree.  The
// last block enters as it is.  One multiply deep, where halving lanes and
// width would take a chain of them.
template <class S, int A, class C>
VEK_INLINE __m128i merge_all(const Lanes<S, A>& acc, const C& c) {
    static_assert(A * S::kBlocks <= 8, "fold distances of up to 7 blocks");
    __m128i last;
    typename S::V sum[A > 1 ? A - 1 : 1];
    if constexpr (S::kBlocks == 1) {
        last = acc.v[A - 1];
        VEK_EACH_LANE
        for (int j = 0; j < A - 1; ++j) sum[j] = S::fold_xor(acc.v[j], c.template fold<S>(A - 1 - j), S::zero());
    } else {
        static_assert(S::kBlocks == 2, "16- and 32-byte lanes");
        using H = typename S::Half;
        last = H::fold_xor(S::lo(acc.v[A - 1]), c.template fold<H>(1), S::hi(acc.v[A - 1]));
        VEK_EACH_LANE
        for (int j = 0; j < A - 1; ++j) {
            const int d = 2 * (A - 1 - j);
            const typename S::V k = S::from_halves(c.template fold<Simd128>(d + 1), c.template fold<Simd128>(d));
            sum[j] = S::fold_xor(acc.v[j], k, S::zero());
        }
    }
    if constexpr (A == 1) {
        return last;
    } else {
        const typename S::V total = xor_tree<S, A - 1>(sum);
        if constexpr (S::kBlocks == 1)
            return _mm_xor_si128(total, last);
        else
            return xor3_128(S::lo(total), S::hi(total), last);
    }
}

// The same for two 512-bit lanes: block i of lane j by its own 4 (1 - j) +
// 3 - i blocks, the last block (no multiplier) added as it is.  When nothing
// follows (scaled), every block, the last one too, is taken one x^64 further
// instead: the sum is then congruent to A x^64, the remainder itself, and the
// final reduction skips its first multiply.
template <class S, int A, class C>
VEK_INLINE __m128i merge_all512(const Lanes<S, A>& acc, const C& c, bool scaled) {
    static_assert(A == 2 && S::kBlocks == 4 && kMerges512<C>, "constants for every block of two 512-bit lanes");
    if (scaled) {
        const __m512i k1 = c.merge512_scaled(1);
        constexpr int kLo = S::kCrossed ? 0x10 : 0x00, kHi = S::kCrossed ? 0x01 : 0x11;  // as fold_add
        const __m512i p1 = _mm512_xor_si512(_mm512_clmulepi64_epi128(acc.v[1], k1, kLo),
                                            _mm512_clmulepi64_epi128(acc.v[1], k1, kHi));
        return S::lanes_sum(S::fold_xor(acc.v[0], c.merge512_scaled(0), p1));
    }
    const typename S::V last = _mm512_maskz_mov_epi64(0xC0, acc.v[1]);
    return S::lanes_sum(S::fold_xor(acc.v[0], c.merge512(0), S::fold_xor(acc.v[1], c.merge512(1), last)));
}

// `acc` covers p[0..pos-1]: lane j holds the j-th of the last A chunks of
// S::kBytes, the earlier ones folded into it.  Runs the passes that fit, then
// halves the lanes (lane j folded by A/2 chunks onto lane j + A/2, all at
// once), then the width (the lower half folded by half a vector onto the
// upper), down to one block.  After a level's passes fewer than A chunks
// remain, so each lower level takes at most one step: no chain of single
// blocks.  Returns the one block covering p[0..pos-1], with n - pos < 16.
template <class S, int A, class C, class E>
VEK_INLINE __m128i fold_down(Lanes<S, A> acc, const uint8_t* p, int64_t n, int64_t& pos, const C& c, const E& e) {
    constexpr int64_t kPass = int64_t{A} * S::kBytes;
    constexpr int kPassBlocks = A * S::kBlocks;
    if (n - pos >= kPass) {
        const typename S::V k = c.template fold<S>(kPassBlocks);
        const int64_t last = n - kPass;  // the last start of a whole pass
        do {
            pass(acc, k, p, n, pos, e);
            pos += kPass;
            if constexpr (kPinPass<S>) {
                VEK_EACH_LANE
                for (int j = 0; j < A; ++j) __asm__("" : "+x"(acc.v[j]));
            }
            // The 64-bit frame keeps pos as the loop's own counter, compared
            // with the last start (g++ otherwise derives pos again after the
            // loop from the trip count: nine instructions more per message on
            // Zen 5's 512-bit tier; the module's engines keep g++'s form).
            if constexpr (kInFrame64<S>) __asm__("" : "+r"(pos));
        } while (kInFrame64<S> ? pos <= last : n - pos >= kPass);
    }
    // Nothing but the tail left: every lane straight into one block.
    if constexpr (A > 1 && A * S::kBlocks <= 8 && S::kBlocks <= 2)
        if (n - pos < 16) return merge_all(acc, c);
    if constexpr (A == 2 && S::kBlocks == 4 && kMerges512<C>)
        // pos is a multiple of 128 here (passes of 256 and 128 bytes from
        // 256 or 128), so nothing follows exactly when n is one too: the
        // test the 64-bit frame's finish makes again, one test for both.
        if (n - pos < 16) return merge_all512(acc, c, n % 128 == 0);
    if constexpr (A > 1) {
        const typename S::V k = c.template fold<S>(kPassBlocks / 2);
        Lanes<S, A / 2> half;
        VEK_EACH_LANE
        for (int j = 0; j < A / 2; ++j) half.v[j] = S::fold_xor(acc.v[j], k, acc.v[j + A / 2]);
        return fold_down<S, A / 2>(half, p, n, pos, c, e);
    } else if constexpr (S::kBlocks > 1) {
        using H = typename S::Half;
        const typename H::V k = c.template fold<H>(S::kBlocks / 2);
        return fold_down<H, 1>(Lanes<H, 1>{{H::fold_xor(S::lo(acc.v[0]), k, S::hi(acc.v[0]))}}, p, n, pos, c, e);
    } else {
        return acc.v[0];
    }
}

// n >= 17: the widest start whose A chunks fit (so fewer lanes, then
// narrower vectors, for shorter messages), then fold_down.
template <class S, int A, class C, class E>
VEK_INLINE __m128i fold_start(const uint8_t* p, int64_t n, int64_t& pos, __m128i top, const C& c, const E& e) {
    constexpr int64_t kFirst = int64_t{A} * S::kBytes;
    if constexpr (A > 1) {
        if (n < kFirst) return fold_start<S, A / 2>(p, n, pos, top, c, e);
    } else if constexpr (S::kBlocks > 1) {
        if (n < kFirst) return fold_start<typename S::Half, 1>(p, n, pos, top, c, e);
    }
    Lanes<S, A> acc;
    VEK_EACH_LANE
    for (int j = 0; j < A; ++j) {
        typename S::V raw = S::load(p + j * S::kBytes);
        if (j == 0) raw = e.template first<S>(raw);
        if constexpr (E::kMasks)
            if (j == A - 1 && n == kFirst) raw = e.template last<S>(raw);
        acc.v[j] = S::reverse(raw);
    }
    acc.v[0] = S::xor_first(acc.v[0], top);
    pos = kFirst;
    return fold_down<S, A>(acc, p, n, pos, c, e);
}

// n >= 17 from the start: fold_start, then the tail.
template <class S, int A, class C, class E>
VEK_INLINE uint32_t crc_forward(const uint8_t* p, int64_t n, uint32_t i, int s, const C& c, const E& e) {
    int64_t pos = 0;
    __m128i a = fold_start<S, A>(p, n, pos, on_top(i), c, e);
    // The last r = 0..15 bytes: the tail's low r bytes are the new ones.
    if (const int r = static_cast<int>(n - pos); r > 0) {
        const __m128i tail = Simd128::reverse(e.template last<Simd128>(Simd128::load(p + (n - 16))));
        a = partial_step(a, tail, r, c.template fold<Simd128>(1));
    }
    return reduce(a, c, s);
}

// End-aligned windows, for 512-bit vectors S (Simd512, or Simd512Reflected
// in the loop).  n >= 17 bytes are split into a head of h = 1..256 bytes and
// the 256-byte windows after it, so the last window ends at byte n-1 and no
// tail remains.  The head is the window ending at byte h-1 with the bytes
// before byte 0 taken as zeros (leading zeros leave the value unchanged): its
// vector holding byte 0 comes from one masked load (Simd512::load_high) or,
// with permuting loads, from whole loads whose bytes one permute moves up
// (head), the vectors after it from plain ones, and the vectors wholly before
// byte 0 are zero.  I goes onto the first four message bytes in the raw
// bytes, before the byte reversal: no multiply of its own, which independent
// calls would queue on the one multiplier (on Zen 5 an x^(8n) term after the
// merge cost 5-13 % of a short message's throughput).  Then every window
// folds onto the four accumulators by 2048 bits (two windows per pass of the
// loop with U = 2), and the last window's 16 lanes merge in one level: lane
// of d blocks before the end times x^(128d + 32) and x^(128d + 96) mod P'
// (its halves), all 96-bit products added, which is congruent to M * x^32,
// and one 96-bit Barrett step.  A record has the lane constants of d <= 7
// only: its first two vectors fold by 8 blocks onto the last two first.
template <class S, class C, class E, int U>
struct Windows {
    using B = typename S::Blocks;  // the merge works on block values
    using V = typename S::V;

    // The CRC from the accumulators acc[4-K..3] of the last window (block
    // values); the ones before are zero.  The products join a running sum,
    // one three-input XOR each as they leave the multiplier one vector after
    // the other (the head's first vector, from the longest chain, last), so no
    // tree of additions waits after the last of them.
    template <int K>
    static VEK_INLINE uint32_t merge(V* acc, const C& c, int s) {
        if constexpr (K > C::kMergeVectors) {
            const V k8 = c.template fold<B>(8);
            VEK_EACH_LANE
            for (int j = 4 - K; j < 2; ++j) acc[j + 2] = B::fold_xor(acc[j], k8, acc[j + 2]);
            return merge<C::kMergeVectors>(acc, c, s);
        } else {
            V sum = B::fold(acc[3], c.template merge_low<B>(3, s), c.template merge_high<B>(3, s));
            VEK_EACH_LANE
            for (int j = 2; j >= 4 - K; --j)
                sum = B::fold_xor(acc[j], c.template merge_low<B>(j, s), c.template merge_high<B>(j, s), sum);
            return finish(B::lanes_sum(sum), c, s);
        }
    }

    // The head's K vectors (K = ceil(h / 64)), block values, into acc[4-K..3];
    // the last one takes the window's last mask when the message ends there.
    // I goes onto the bytes (a bit window's I is zero and is left out).
    template <int K, bool Whole>
    static VEK_INLINE void head(V* acc, const uint8_t* p, int h, bool ends, uint32_t i, const E& e) {
        constexpr bool kWithInit = !E::kMasks;
        const int before = 64 * K - h;  // bytes of the first vector before byte 0
        if constexpr (B::kPermuteLoads && Whole) {
            // p[0..63] may be read: the first vector is those bytes, I and
            // the first mask applied where they stand (bytes 0..3 and 0),
            // moved up by `before` and reversed in one permute; the vectors
            // after it are loaded as block values.
            V raw = B::load(p);
            if constexpr (kWithInit)
                if (i != 0) raw = B::bit_xor(raw, B::word_first(i));
            if constexpr (E::kMasks) raw = B::template and_edge<false>(raw, e.first_mask);
            acc[4 - K] = B::up_reversed(raw, 64 - before);
            const uint8_t* end = p + h;
            VEK_EACH_LANE
            for (int j = 5 - K; j < 4; ++j) {
                const uint8_t* v = end - 64 * (4 - j);
                if (E::kMasks && j == 3 && ends)
                    acc[j] = B::reverse(e.template last<B>(B::load(v)));
                else
                    acc[j] = B::load_reversed(v);
            }
            // I reaches past the first vector when it holds t = h - 64 (K - 1)
            // = 1..3 message bytes (before > 60): I's bytes t..3 are the next
            // vector's raw bytes 0..3-t, the top 32 - 8t bits of its first
            // block value, i.e. (I << 8t) mod x^32 times x^96.
            if constexpr (kWithInit && K > 1)
                if (const int t = h - 64 * (K - 1); t < 4 && i != 0)
                    acc[5 - K] = B::bit_xor(acc[5 - K], B::word_top(i << (8 * t)));
            return;
        }
        if constexpr (B::kPermuteLoads && K == 1) {
            // A whole message of 32 < h <= 64 bytes: its first and its last 32
            // bytes, loaded whole (no byte outside it), I and the masks where
            // they stand, joined and reversed by one permute.  I's bytes
            // t..3 are also the last 32 bytes' bytes 0..3-t when those start
            // at message byte t = h - 32 = 1..3.
            using H = typename B::Half;
            typename H::V lo = H::load(p), hi = H::load(p + (h - 32));
            if constexpr (kWithInit)
                if (i != 0) {
                    lo = H::bit_xor(lo, B::word_first_half(i));
                    if (const int t = h - 32; t < 4) hi = H::bit_xor(hi, B::word_first_half(i << (8 * t)));
                }
            if constexpr (E::kMasks) {
                lo = e.template first<H>(lo);
                if (ends) hi = e.template last<H>(hi);
            }
            acc[3] = B::halves_up_reversed(lo, hi, h);
            return;
        }
        // I's four bytes, big-endian, at raw byte positions before..before+3 of
        // the first vector; past its end (before > 60, only with K > 1) they
        // go on in the next vector.  A zero I (the fixed CRCs) adds nothing.
        V raw = B::load_high(p, before);
        if constexpr (kWithInit)
            if (i != 0) raw = B::bit_xor(raw, B::word_at(before, i));
        if constexpr (E::kMasks) raw = B::and_byte(raw, before, e.first_mask);
        if constexpr (K > 1) {
            acc[4 - K] = B::reverse(raw);
            const uint8_t* v = p + (64 - before);
            raw = B::load(v);
            if constexpr (kWithInit)
                if (before > 60 && i != 0) raw = B::bit_xor(raw, B::word_spill(before, i));
            VEK_EACH_LANE
            for (int j = 5 - K; j < 3; ++j) {
                acc[j] = B::reverse(raw);
                v += 64;
                raw = B::load(v);
            }
        }
        if constexpr (E::kMasks)
            if (ends) raw = e.template last<B>(raw);
        acc[3] = B::reverse(raw);
    }

    // A message that is all head: K vectors, straight into the merge.
    template <int K>
    static VEK_INLINE uint32_t head_only(const uint8_t* p, int h, uint32_t i, int s, const C& c, const E& e) {
        V acc[4];
        head<K, (K > 1)>(acc, p, h, true, i, e);
        return merge<K>(acc, c, s);
    }

    static VEK_INLINE uint32_t crc(const uint8_t* p, int64_t n, uint32_t i, int s, const C& c, const E& e) {
        // Up to 32 bytes one block and the partial step take fewer
        // instructions than a 512-bit head and its merge, so more independent
        // calls overlap (measured on Zen 5: 5-15 % more throughput; the head,
        // with I off the loads' path, has the shorter chain when calls are
        // chained through init); with permuting loads two blocks from one
        // permute take fewer still (pair_crc).
        if (n <= 32) {
            if constexpr (B::kPermuteLoads)
                return pair_crc(p, static_cast<int>(n), i, s, c, e);
            else
                return crc_forward<Simd128, 1>(p, n, i, s, c, e);
        }
        if (n <= 256) return head_crc(p, static_cast<int>(n), i, s, c, e);
        return long_crc(p, n, i, s, c, e);
    }

    // 16 < n <= 32 with permuting loads: the message's first and last 16
    // bytes, loaded whole, I and the masks where they stand (I's bytes t..3
    // also in the last 16 when those start at message byte t = n - 16 =
    // 1..3), joined and reversed by one permute into the two blocks of a
    // 32-byte window ending at byte n-1, which merge as the last two lanes
    // of a 256-byte window: d = 1 and d = 0 blocks before its end.  Fewer
    // instructions and one multiply less than a block, the partial step and
    // the reduction.
    static VEK_INLINE uint32_t pair_crc(const uint8_t* p, int n, uint32_t i, int s, const C& c, const E& e) {
        __m128i lo = Simd128::load(p), hi = Simd128::load(p + (n - 16));
        if constexpr (!E::kMasks)
            if (i != 0) {
                lo = _mm_xor_si128(lo, B::word_first_quarter(i));
                if (const int t = n - 16; t < 4) hi = _mm_xor_si128(hi, B::word_first_quarter(i << (8 * t)));
            }
        if constexpr (E::kMasks) {
            lo = e.template first<Simd128>(lo);
            hi = e.template last<Simd128>(hi);
        }
        const __m256i sum = B::fold_half(B::pair_up_reversed(lo, hi, n), c.template merge_pair_low<B>(s),
                                         c.template merge_pair_high<B>(s));
        return finish(_mm_xor_si128(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1)), c, s);
    }

    // The CRC from the sum of the merged lanes' products.
    static VEK_INLINE uint32_t finish(__m128i sum, const C& c, int s) {
        const Mu96Pair k = c.with_mu96(c.plo(s));
        if constexpr (C::kMergeHigh)
            return barrett96_high(sum, k.w, k.mu96) >> s;
        else
            return barrett96(sum, k.w, k.mu96) >> s;
    }

    // 32 < h <= 256: a message that is all head.
    // K = ceil(h / 64) by two compares (fewer instructions than the quotient
    // and a chain of three; 2-4 % at 64 B on Zen 5).
    static VEK_INLINE uint32_t head_crc(const uint8_t* p, int h, uint32_t i, int s, const C& c, const E& e) {
        if (h <= 128) return h <= 64 ? head_only<1>(p, h, i, s, c, e) : head_only<2>(p, h, i, s, c, e);
        return h <= 192 ? head_only<3>(p, h, i, s, c, e) : head_only<4>(p, h, i, s, c, e);
    }

    // n > 256, out of line (so that the registers its loop needs are saved
    // only where it runs), the CRC stored at *out.  It takes a kernel's
    // arguments in a kernel's order, so a kernel reaches it by a bare tail
    // jump, and its own frame holds no vector.
    __attribute__((noinline)) static vekStatus long_crc_to(const uint8_t* p, uint32_t init, int32_t n, int32_t degree,
                                                           const vekCRCOptPoly* r, uint32_t* out) {
        const int s = C::shift(degree);
        *out = long_body(p, n, register_start(init, s), s, C::of(r), E{});
        return vekStatusOk;
    }

    // 32 < n <= 256 (the head alone), the same way: the registers its
    // vectors and constants need are then not saved on the short paths.
    __attribute__((noinline)) static vekStatus head_crc_to(const uint8_t* p, uint32_t init, int32_t n, int32_t degree,
                                                           const vekCRCOptPoly* r, uint32_t* out) {
        const int s = C::shift(degree);
        *out = head_crc(p, n, register_start(init, s), s, C::of(r), E{});
        return vekStatusOk;
    }

    // A bit window of more than 32 bytes (built-in constants, I = 0) with
    // its field of W bits written, the head alone (Long = false: up to 256
    // bytes) or the windows' loop: a field slot's arguments as they came, so
    // the slot reaches it by a bare tail jump and keeps no frame for the
    // vectors; the masks are made here.
    template <int W, bool Long>
    __attribute__((noinline)) static vekStatus window_field_to(const uint8_t* pSrc, int32_t srcBitOffset,
                                                               uint8_t* pDst, int32_t dstBitOffset, int32_t bitLen) {
        const int32_t n = window_bytes(bitLen);
        const E e = E::of_window(srcBitOffset, bitLen);
        write_field<W>(pDst, dstBitOffset,
                       Long ? long_body(pSrc, n, 0, C::kShift, C{}, e) : head_crc(pSrc, n, 0, C::kShift, C{}, e));
        return vekStatusOk;
    }

private:
    // The same, returning the CRC.  The edges come by value, the masks in a
    // register (Bochs 2.7 drops the merge mask of a byte broadcast from
    // memory, which a reference would invite).
    __attribute__((noinline)) static uint32_t long_crc(const uint8_t* p, int64_t n, uint32_t i, int s, const C& c,
                                                       const E e) {
        return long_body(p, n, i, s, c, e);
    }

    static VEK_INLINE uint32_t long_body(const uint8_t* p, int64_t n, uint32_t i, int s, const C& c, const E& e) {
        if constexpr (!E::kMasks && !B::kPermuteLoads) {
            // A head of h = 1..3 bytes before windows: I's bytes would reach
            // past it, so those bytes go first, their CRC the start of the
            // remaining n - h, a multiple of 256 (with permuting loads the
            // first window takes the rest of I instead, first_window).
            if (const int h = static_cast<int>(((n - 1) & 255) + 1); h < 4 && i != 0) {
                i = short_crc(p, h, i, s, c, PlainEdges{}) << s;
                p += h;
                n -= h;
                if (n == 256) return head_only<4>(p, 256, i, s, c, e);
            }
        }
        return windows(p, n, i, s, c, e);
    }

    // n > 256: the head, then at least one window.
    static VEK_INLINE uint32_t windows(const uint8_t* p, int64_t n, uint32_t i, int s, const C& c, const E& e) {
        const int h = static_cast<int>(((n - 1) & 255) + 1);
        const V k = c.template fold<S>(16);
        Lanes<S, 4> lanes;
        if (h <= 128) {
            if (h <= 64)
                first_window<1>(lanes, k, p, n, h, i, e);
            else
                first_window<2>(lanes, k, p, n, h, i, e);
        } else {
            if (h <= 192)
                first_window<3>(lanes, k, p, n, h, i, e);
            else
                first_window<4>(lanes, k, p, n, h, i, e);
        }
        int64_t pos = h + 256;
        if constexpr (U == 2)
            for (; pos + 256 < n; pos += 512) {
                pass<S, 4, E, 0, S::kPermuteLoads>(lanes, k, p, n, pos, e);
                pass<S, 4, E, 0, S::kPermuteLoads>(lanes, k, p, n, pos + 256, e);
                pin(lanes);
            }
        for (; pos < n; pos += 256) {
            pass<S, 4, E, 0, S::kPermuteLoads>(lanes, k, p, n, pos, e);
            pin(lanes);
        }
        // The passes took byte n-1, raw byte 63 of the last chunk, as it is:
        // its masked-off bits go back out of the last lane's lowest block
        // byte, which nothing has multiplied since.
        if constexpr (S::kPermuteLoads && E::kMasks)
            lanes.v[3] = S::xor_last_byte(lanes.v[3], static_cast<uint8_t>(p[n - 1] & ~e.last_mask));
        V acc[4];
        VEK_EACH_LANE
        for (int j = 0; j < 4; ++j) acc[j] = S::to_blocks(lanes.v[j]);
        return merge<4>(acc, c, s);
    }

    // Each lane in a vector register of its own across a pass of the loop,
    // where S asks for it (kPinLanes): in the reflected loop g++ 12 may
    // otherwise give a lane's product and its carried value two registers
    // and copy one into the other on every pass; in the byte-reversed one the
    // same barrier is what makes it copy (six register copies per two
    // windows, four per one; none without it).
    static VEK_INLINE void pin(Lanes<S, 4>& lanes) {
        if constexpr (S::kPinLanes)
            __asm__("" : "+v"(lanes.v[0]), "+v"(lanes.v[1]), "+v"(lanes.v[2]), "+v"(lanes.v[3]));
    }

    // The head's K vectors and the window after it: the lanes before the
    // head's take that window's chunks as they are.
    template <int K>
    static VEK_INLINE void first_window(Lanes<S, 4>& lanes, V k, const uint8_t* p, int64_t n, int h, uint32_t i,
                                        const E& e) {
        V acc[4];
        head<K, true>(acc, p, h, false, i, e);
        VEK_EACH_LANE
        for (int j = 4 - K; j < 4; ++j) lanes.v[j] = S::from_blocks(acc[j]);
        pass<S, 4, E, 4 - K, S::kPermuteLoads>(lanes, k, p, n, h, e);
        // A head of h = 1..3 bytes: I's bytes h..3 are the window's first
        // raw bytes, the top of lane 0's first block value, which this pass
        // took as it is (as for the head's second vector).
        if constexpr (B::kPermuteLoads && K == 1 && !E::kMasks)
            if (h < 4 && i != 0) lanes.v[0] = S::bit_xor(lanes.v[0], B::word_top(i << (8 * h)));
    }
};

// The left-aligned register start I, the CRC of p[0..n-1] (n >= 1).
template <class Eng, class C, class E>
VEK_INLINE uint32_t crc_bytes(const uint8_t* p, int64_t n, uint32_t i, int s, const C& c, const E& e) {
    if (n <= 16) return short_crc(p, static_cast<int>(n), i, s, c, e);
    if constexpr (Eng::kEndAligned)
        return Windows<typename Eng::Simd, C, E, Eng::kUnroll>::crc(p, n, i, s, c, e);
    else
        return crc_forward<typename Eng::Simd, Eng::kLanes>(p, n, i, s, c, e);
}

template <class Eng>
vekStatus crc_record(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t degree, const vekCRCOptPoly* pOptPoly,
                     uint32_t* pCRC) {
    const int s = 32 - degree;
    if constexpr (Eng::kEndAligned) {
        using W = Windows<typename Eng::Simd, RecordConstants, PlainEdges, Eng::kUnroll>;
        if (len > 256) return W::long_crc_to(pSrc, init, len, degree, pOptPoly, pCRC);
        if (len > 32) return W::head_crc_to(pSrc, init, len, degree, pOptPoly, pCRC);
    }
    *pCRC = crc_bytes<Eng>(pSrc, len, register_start(init, s), s, RecordConstants{pOptPoly}, PlainEdges{});
    return vekStatusOk;
}

// Entry I of List with its constants built in: the degree and the record
// are those of the entry and are not read.
template <class Eng, const auto& List, std::size_t I>
vekStatus crc_builtin(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t degree, const vekCRCOptPoly* pOptPoly,
                      uint32_t* pCRC) {
    using C = BuiltinConstants<List[I].poly>;
    // The long path's test marked unlikely: otherwise g++ splits the short
    // paths off into a function of their own, reached by a jump, four
    // instructions more on every message of up to 256 bytes.
    if constexpr (Eng::kEndAligned)
        if (__builtin_expect(len > 256, 0))
            return Windows<typename Eng::Simd, C, PlainEdges, Eng::kUnroll>::long_crc_to(pSrc, init, len, degree,
                                                                                         pOptPoly, pCRC);
    *pCRC = crc_bytes<Eng>(pSrc, len, register_start(init, C::kShift), C::kShift, C{}, PlainEdges{});
    return vekStatusOk;
}

template <class Eng, const auto& List, std::size_t I>
uint32_t crc_window(const uint8_t* p, int32_t n, uint8_t first_mask, uint8_t last_mask) {
    using C = BuiltinConstants<List[I].poly>;
    return crc_bytes<Eng>(p, n, 0, C::kShift, C{}, MaskedEdges{first_mask, last_mask});
}

// A bit window's CRC with its field written (WindowFieldFn): windows of more
// than 32 bytes leave by a tail jump to the head or the loop, which write the
// field themselves, so this body keeps nothing across a call.
template <class Eng, const auto& List, std::size_t I>
vekStatus crc_window_field(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst, int32_t dstBitOffset,
                           int32_t bitLen) {
    using C = BuiltinConstants<List[I].poly>;
    constexpr int W = List[I].width;
    const int32_t n = window_bytes(bitLen);
    if constexpr (Eng::kEndAligned) {
        using Win = Windows<typename Eng::Simd, C, MaskedEdges, Eng::kUnroll>;
        if (n > 256) return Win::template window_field_to<W, true>(pSrc, srcBitOffset, pDst, dstBitOffset, bitLen);
        if (n > 32) return Win::template window_field_to<W, false>(pSrc, srcBitOffset, pDst, dstBitOffset, bitLen);
    }
    write_field<W>(pDst, dstBitOffset,
                   crc_bytes<Eng>(pSrc, n, 0, C::kShift, C{}, MaskedEdges::of_window(srcBitOffset, bitLen)));
    return vekStatusOk;
}

// Window kernels only for the entries with a fixed CRC.
template <class Eng, const auto& List, std::size_t I>
constexpr WindowFn window_slot() {
    if constexpr (List[I].fixed != FixedCrc::none)
        return &crc_window<Eng, List, I>;
    else
        return nullptr;
}
template <class Eng, const auto& List, std::size_t I>
constexpr WindowFieldFn window_field_slot() {
    if constexpr (List[I].fixed != FixedCrc::none)
        return &crc_window_field<Eng, List, I>;
    else
        return nullptr;
}

template <class Wide, class Narrow, const auto& List, std::size_t... I>
constexpr KernelTableOf<sizeof...(I)> make_table(std::index_sequence<I...>) {
    return {&crc_record<Wide>,
            &crc_record<Narrow>,
            {&crc_builtin<Wide, List, I>...},
            {&crc_builtin<Narrow, List, I>...},
            {window_slot<Wide, List, I>()...},
            {window_field_slot<Wide, List, I>()...}};
}

// The table of a tier for the built-in polynomials of List: Wide is its
// widest engine, Narrow the one behind a "no" for VPCLMULQDQ.
template <class Wide, class Narrow, const auto& List = kModuleBuiltins>
constexpr auto make_table() {
    return make_table<Wide, Narrow, List>(std::make_index_sequence<std::size(List)>{});
}


// The 64-bit frame: every CRC of width w = 3..64 in either bit order, on the
// same passes, starts and merges.  G = P * x^(64 - w) has degree 64, so a
// register r is r * x^(64 - w) there and every remainder modulo G is a multiple
// of x^(64 - w); a fold pair holds the full 64-bit remainders (x^D, x^(D+64))
// mod G, and the products, below x^127, still fit a block.
//
// A reflected CRC (bit 0 of byte 0 first) folds in the bit-reflected domain
// throughout: a little-endian load is rev128 of the block value, so no load
// needs a transform, and clmul(rev64 a, rev64 b) = rev128(a * b * x) makes
// the pair of x^(D-1), x^(D+63), swapped (a register's low half holds the
// block's high coefficients), give exactly rev128 of the folded value.  The
// register reflected over w bits is that domain's 64-bit register already.

// S in the frame's bit order.  Reflected: the loads are left as they are
// (the reflected domain), each block half times its own multiplier's half.
// MSB-first: the blocks byte-reversed, and the multiplier's halves crossed: a
// block value H x^64 + L folds by D as H x^(D+64) + L x^D, and the record's
// pair holds x^(D+64) first (the low half of a 128-bit load), so the block's
// low half L takes the pair's high half.  Either way the record's pairs are
// used as loaded, one broadcast each.
template <class S, bool Refl>
struct InFrame64;
template <class S, bool Refl, class = void>
struct Frame64Half {
    using type = void;
};
template <class S, bool Refl>
struct Frame64Half<S, Refl, std::void_t<typename S::Half>> {
    using type = InFrame64<typename S::Half, Refl>;
};
template <class S, bool Refl>
struct InFrame64 : S {
    using Half = typename Frame64Half<S, Refl>::type;
    using V = typename S::V;
    static constexpr bool kCrossed = !Refl;
    static VEK_INLINE V reverse(V v) { return Refl ? v : S::reverse(v); }
    static VEK_INLINE V fold_xor(V a, V k, V b) { return fold_add<!Refl>(a, k, b); }
};

// The 128 bits at q, q[0] the low half, in every block of an S vector: one
// broadcast from memory.
template <class S>
VEK_INLINE typename S::V pair_at(const uint64_t* q) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    if constexpr (S::kBytes == 16)
        return v;
    else if constexpr (S::kBytes == 32)
        return _mm256_broadcastsi128_si256(v);
    else
        return _mm512_maskz_broadcast_i32x4(0xFFFF, v);  // (the maskz form: see Simd512)
}

// The record's fold pairs, k[2j], k[2j+1] for j + 1 blocks (j = 8: 16), as
// loaded: MSB-first blocks take them with crossed halves (InFrame64).
template <bool Refl>
struct Fold64Constants {
    const uint64_t* k;
    template <class S>
    VEK_INLINE typename S::V fold(int blocks) const {
        const int j = blocks == 16 ? 8 : blocks - 1;
        return pair_at<S>(k + 2 * j);
    }
#if defined(__AVX512F__)
    // The multipliers of merge_all's two 512-bit lanes: block i of lane j
    // folds by d = 4 (1 - j) + 3 - i blocks, with the pair of d at qwords
    // 2d - 2, 2d - 1 of k (d = 1..8); zero for d = 0.  (In both bit orders,
    // as the pairs are loaded: the MSB-first products cross.)
    VEK_INLINE __m512i merge512(int j) const {
        const __m512i p0 = _mm512_loadu_si512(k);
        if (j == 0)
            return _mm512_permutex2var_epi64(p0, _mm512_set_epi64(7, 6, 9, 8, 11, 10, 13, 12),
                                             _mm512_loadu_si512(k + 8));
        return _mm512_maskz_permutexvar_epi64(0x3F, _mm512_set_epi64(0, 0, 1, 0, 3, 2, 5, 4), p0);
    }
    // The same one x^64 further: L and H of the block d blocks before the end
    // times x^(128d + 64) and x^(128d + 128) mod G, the pairs' k[2d - 2] and
    // k[2d + 1], with x^64 mod G = glow = k[19] for d = 0 (reflected: 1 =
    // rev64(x^63)); H's multiplier in the low half of its block, where the
    // reflected domain holds H and where the crossed MSB-first products take
    // it from.
    VEK_INLINE __m512i merge512_scaled(int j) const {
        const __m512i k0 = _mm512_loadu_si512(k);
        if (j == 0)
            return _mm512_permutex2var_epi64(k0, _mm512_set_epi64(6, 9, 8, 11, 10, 13, 12, 15),
                                             _mm512_loadu_si512(k + 8));
        const __m512i d0 = _mm512_set1_epi64(Refl ? 1 : static_cast<long long>(k[19]));
        return _mm512_permutex2var_epi64(k0, _mm512_set_epi64(8, 1, 0, 3, 2, 5, 4, 7), d0);
    }
#endif
};

// The Barrett step's pair b: mu = floor(x^128 / G) - x^64 in the low half,
// glow = G - x^64 in the high half (k[18], k[19]).
VEK_INLINE __m128i barrett_pair(const uint64_t* k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + 18)); }

// X mod G for a block value X = Xh x^64 + Xl below x^128, MSB-first:
//   q = floor(X / G) = Xh + (Xh * mu >> 64),  X mod G = Xl + (q * glow mod x^64).
// Both sums are taken where their terms already are: q in the high half of
// x + t (Xh there, and Xh * mu >> 64 is t's high half), Xl + q * glow in the
// low half, so no byte shift is needed.
VEK_INLINE uint64_t barrett128(__m128i x, __m128i b) {
    const __m128i t = _mm_clmulepi64_si128(x, b, 0x01);
    const __m128i q = _mm_xor_si128(x, t);  // high half: q
    return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_xor_si128(x, _mm_clmulepi64_si128(q, b, 0x11))));
}

// A * x^64 mod G for a block value A = H x^64 + L, with k1 = x^128 mod G:
// X = H * k1 + L x^64 (< x^128, congruent to A x^64), then barrett128.
VEK_INLINE uint64_t reduce64(__m128i a, const uint64_t* k) {
    const __m128i b = barrett_pair(k);
    const __m128i x = _mm_xor_si128(_mm_clmulepi64_si128(a, _mm_cvtsi64_si128(static_cast<long long>(k[1])), 0x01),
                                    _mm_slli_si128(a, 8));
    return barrett128(x, b);
}

// The same two in the reflected domain, x = rev128(X), v = rev128(A), every
// constant rev64 of its MSB-first value (k1 of x^127: the product's extra x).
// A product of reflected operands is rev128 of the true one shifted right by
// one; the multipliers are shifted left by one instead, off the data's path:
//   mu2 = rev65(x^64 + mu) mod 2^64 = (rev64 mu << 1) | 1: the low half of
//         rev64(Xh) * mu2 is rev64 q (the bit shifted out of mu2 reaches
//         only the high half; the 1 is q's Xh term);
//   g2 = rev64(glow) << 1: the high half of rev64 q * g2 is rev64 of
//         q * (glow - glow_0) mod x^64, and the bit shifted out, glow_0 (set
//         only for w = 64 and an odd poly), adds q itself there.
// Then rev64 R = x.hi + that + glow_0 q, in the high half.
VEK_INLINE uint64_t barrett128_reflected(__m128i x, __m128i b) {
    const __m128i b2 = _mm_or_si128(_mm_slli_epi64(b, 1), _mm_cvtsi32_si128(1));    // (mu2, g2)
    const __m128i g0 = _mm_srai_epi32(_mm_shuffle_epi32(b, 0xFF), 31);              // glow_0 in every bit
    const __m128i t = _mm_clmulepi64_si128(x, b2, 0x00);                            // low half: rev64 q
    const __m128i d = _mm_clmulepi64_si128(t, b2, 0x10);
    const __m128i r = xor3_128(x, d, _mm_and_si128(_mm_slli_si128(t, 8), g0));
    return static_cast<uint64_t>(_mm_extract_epi64(r, 1));
}
VEK_INLINE uint64_t reduce64_reflected(__m128i v, const uint64_t* k) {
    const __m128i b = barrett_pair(k);
    const __m128i x = _mm_xor_si128(_mm_clmulepi64_si128(v, _mm_cvtsi64_si128(static_cast<long long>(k[1])), 0x00),
                                    _mm_srli_si128(v, 8));
    return barrett128_reflected(x, b);
}

// partial_step in the reflected domain: the byte shifts mirrored, the new
// bytes the top r of the raw tail.
VEK_INLINE __m128i partial_step_reflected(__m128i v, __m128i tail, int r, __m128i k128) {
    const __m128i down = shift_right_window(16 - r);  // v >> r bytes; a blend mask at bytes 16-r..15
    const __m128i hi = _mm_shuffle_epi8(v, shift_left_window(16 - r));
    const __m128i lo = _mm_blendv_epi8(_mm_shuffle_epi8(v, down), tail, down);
    return Simd128::fold_xor(hi, k128, lo);
}

// The register added onto the message's first eight bytes as they are
// loaded, before any byte reversal (so the XOR can take the load as its
// operand): the bytes of the register's value in the frame, in the order the
// message has them (MSB-first: byte-swapped, so that the block's reversal
// makes them its top 64 bits).
struct RegisterEdge : PlainEdges {
    __m128i raw;
    template <class S>
    VEK_INLINE typename S::V first(typename S::V v) const {
        return S::xor_first(v, raw);
    }
};

// n >= 17 from the start, as crc_forward: the register on the first eight
// bytes, the tail, the 64-bit reduction.
template <class Eng, bool Refl>
VEK_INLINE uint64_t fold64_body(const uint8_t* p, int64_t n, uint64_t reg, int32_t width, const uint64_t* k) {
    using S = InFrame64<typename Eng::Simd, Refl>;
    const Fold64Constants<Refl> c{k};
    const int s = 64 - width;
    const uint64_t first8 = Refl ? reg : __builtin_bswap64(reg << s);
    int64_t pos = 0;
    __m128i a = fold_start<S, Eng::kLanes>(p, n, pos, _mm_setzero_si128(), c,
                                           RegisterEdge{{}, _mm_cvtsi64_si128(static_cast<long long>(first8))});
    // With 512-bit lanes the passes go by 256, then 128 bytes down to two
    // lanes, so they end at byte n-1 and merge_all512 scales its sum exactly
    // when n is a multiple of 128.
    if constexpr (S::kBytes == 64 && Eng::kLanes >= 2)
        if (n % 128 == 0) return Refl ? barrett128_reflected(a, barrett_pair(k)) : barrett128(a, barrett_pair(k)) >> s;
    if (const int r = static_cast<int>(n - pos); r > 0) {
        const __m128i tail = Simd128::load(p + (n - 16));
        const __m128i k128 = c.template fold<Simd128>(1);  // partial_step's products do not cross
        a = Refl ? partial_step_reflected(a, tail, r, k128)
                 : partial_step(a, Simd128::reverse(tail), r, _mm_shuffle_epi32(k128, 0x4E));
    }
    return Refl ? reduce64_reflected(a, k) : reduce64(a, k) >> s;
}

template <class Eng, bool Refl>
uint64_t fold64(const uint8_t* p, int64_t n, uint64_t reg, int32_t width, const uint64_t* k) {
    return fold64_body<Eng, Refl>(p, n, reg, width, k);
}

// n = 1..16 in the frame, one block: the bytes as loaded with the register
// on their first eight (as RegisterEdge), moved to the block's low end.
// n >= 8: X = M + r x^(8n - 64) < x^128, and X x^64 mod G is the register
// (reduce64); n < 8: the register reaches below the message's end, and Y = r
// x^(8n) + M x^64 < x^120 is the value whose remainder it is (barrett128).
// Reflected, the block is reversed, so the move is to the high end.
template <bool Refl>
VEK_INLINE uint64_t fold64_short(const uint8_t* p, int n, uint64_t reg, int32_t width, const uint64_t* k) {
    const int s = 64 - width;
    const uint64_t first8 = Refl ? reg : __builtin_bswap64(reg << s);
    const __m128i raw = _mm_xor_si128(load_head(p, n), _mm_cvtsi64_si128(static_cast<long long>(first8)));
    const int move = n >= 8 ? 16 - n : 8 - n;  // bytes, 0..8
    const __m128i v = Refl ? _mm_shuffle_epi8(raw, shift_left_window(move))
                           : _mm_shuffle_epi8(Simd128::reverse(raw), shift_right_window(16 - move));
    if (n >= 8) return Refl ? reduce64_reflected(v, k) : reduce64(v, k) >> s;
    return Refl ? barrett128_reflected(v, barrett_pair(k)) : barrett128(v, barrett_pair(k)) >> s;
}

// The one-shot CRC (kernel_table.h's Crc64Fn): the frame's body from the
// record's start, its finish a single XOR (refout = refin) and one store.
template <class Eng, bool Refl>
vekStatus fold64_crc(const uint8_t* p, int64_t n, const vekaModel& m, uint64_t* out) {
    *out = fold64_body<Eng, Refl>(p, n, m.start, m.width, m.fold) ^ m.xorout;
    return vekStatusOk;
}
// The same for n = 1..16 (an entry of its own: the longer messages' kernel
// keeps no test for these).
template <bool Refl>
vekStatus fold64_short_crc(const uint8_t* p, int64_t n, const vekaModel& m, uint64_t* out) {
    *out = fold64_short<Refl>(p, static_cast<int>(n), m.start, m.width, m.fold) ^ m.xorout;
    return vekStatusOk;
}

// An MSB-first CRC of up to 32 bits in the 64-bit frame, as every wider one:
// the body of its own (a jump on to fold64's cost 3-5 % at 512 B-1 KiB on
// Zen 5).
template <class Eng>
uint64_t msb32_in_frame(const uint8_t* p, int64_t n, uint64_t reg, int32_t width, const vekCRCOptPoly*,
                        const uint64_t* k) {
    return fold64_body<Eng, false>(p, n, reg, width, k);
}

// The same in the module's 32-bit frame with the record's constants: the body
// of crc_record (any n >= 1, and no int32_t bound on it).
template <class Eng>
VEK_INLINE uint64_t msb32_record_body(const uint8_t* p, int64_t n, uint64_t reg, int32_t width,
                                      const vekCRCOptPoly* r) {
    const int s = 32 - width;
    return crc_bytes<Eng>(p, n, register_start(static_cast<uint32_t>(reg), s), s, RecordConstants{r}, PlainEdges{});
}
template <class Eng>
uint64_t msb32_with_record(const uint8_t* p, int64_t n, uint64_t reg, int32_t width, const vekCRCOptPoly* r,
                           const uint64_t*) {
    return msb32_record_body<Eng>(p, n, reg, width, r);
}
// Its one-shot CRC, the body inlined (a call on to the function above, with
// the frame it needs to finish after it, made the 256-byte CRC 20 % slower
// on Zen 5).
template <class Eng>
vekStatus msb32_with_record_crc(const uint8_t* p, int64_t n, const vekaModel& m, uint64_t* out) {
    *out = msb32_record_body<Eng>(p, n, m.start, m.width, &m.opt) ^ m.xorout;
    return vekStatusOk;
}

// The companion's kernels of a tier: the 64-bit frame on Eng, the MSB-first
// models of up to 32 bits there too, or, with Msb32 given, on that engine of
// the module with the record.
template <class Eng, class Msb32 = void>
constexpr Fold64Table make_fold64_table() {
    // An MSB-first model of up to 32 bits in the frame is one of the frame's
    // MSB-first models to the one-shot kernel (the same body from the record).
    // The module's windows take any length from 1 on.
    if constexpr (std::is_void_v<Msb32>)
        return {&fold64<Eng, false>,          &fold64<Eng, true>,          &msb32_in_frame<Eng>,
                &fold64_crc<Eng, false>,      &fold64_crc<Eng, true>,      &fold64_crc<Eng, false>,
                &fold64_short_crc<false>,     &fold64_short_crc<true>,     &fold64_short_crc<false>};
    else
        return {&fold64<Eng, false>,          &fold64<Eng, true>,          &msb32_with_record<Msb32>,
                &fold64_crc<Eng, false>,      &fold64_crc<Eng, true>,      &msb32_with_record_crc<Msb32>,
                &fold64_short_crc<false>,     &fold64_short_crc<true>,     &msb32_with_record_crc<Msb32>};
}

}  // namespace
}  // namespace vek

#endif
