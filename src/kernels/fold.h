// The folding body: every carry-less CRC of the library, for every tier.
//
// One template serves the fixed byte-aligned CRCs, the bit-window CRCs and
// the generic CRC, with a record or with a built-in polynomial's constants.
// Its parameters:
//   Engine<S, A>  the vector type S (Simd128, Simd256, Simd512: 16, 32 or 64
//                 bytes) and the number A of independent accumulators of the
//                 main loop;
//   C             where the constants come from: RecordConstants reads a
//                 caller's vekCRCOptPoly, BuiltinConstants<P> has the record
//                 of a built-in polynomial P folded into immediates;
//   E             how the edge blocks are loaded: PlainEdges as they are,
//                 MaskedEdges with byte 0 and byte n-1 ANDed with the masks
//                 of a bit window (in registers, after the loads).
// A tier unit includes this header and the vector headers it can run, and
// instantiates the body through make_table().  Everything here has internal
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
// its length.
#ifndef VEK_KERNELS_FOLD_H
#define VEK_KERNELS_FOLD_H

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "kernels/builtins.h"
#include "kernels/kernel_table.h"
#include "kernels/records.h"
#include "kernels/simd128.h"
#include "vekez4.h"

namespace vek {
namespace {

// Index into the record of the pair folding a block forward by `blocks`
// 16-byte blocks: for m = 1..8, k[2m-1] = x^(128m - 32) and k[2m] =
// x^(128m + 32) mod P' (as the upper half of a 64-bit lane, x^(128m) and
// x^(128m + 64)); (k[17], k[18]) fold by 16 blocks (2048 bits).
constexpr int fold_index(int blocks) { return blocks == 16 ? 17 : 2 * blocks - 1; }

// Constants read from a caller's record.
struct RecordConstants {
    const vekCRCOptPoly* r;

    // The multipliers folding every block of an S vector forward by `blocks`.
    template <class S>
    VEK_INLINE typename S::V fold(int blocks) const {
        return S::pair_from_words(&r->k[fold_index(blocks)]);
    }
    VEK_INLINE uint32_t k96() const { return r->k[1]; }
    VEK_INLINE uint64_t mu() const { return r->mu; }
    VEK_INLINE uint64_t pprime(int s) const { return r->poly << s; }
    VEK_INLINE uint32_t plo(int s) const { return static_cast<uint32_t>(r->poly << s); }
    // floor(x^96 / P') without its x^64 term, from mu = floor(x^64 / P') and
    // k[0] = x^64 mod P': x^96 = x^32 (mu P' + k0), so floor(x^96 / P') =
    // x^32 mu + floor(x^32 k0 / P'), and by Barrett with mu the last term is
    // (k0 * mu) >> 32 (k0 * mu < 2^64).  Independent of the message: off the
    // critical path.
    VEK_INLINE uint64_t mu96() const {
        const __m128i prod = _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(r->k[0])),
                                                  _mm_cvtsi64_si128(static_cast<long long>(r->mu)), 0x00);
        return ((r->mu & 0xFFFFFFFFu) << 32) ^ (static_cast<uint64_t>(_mm_cvtsi128_si64(prod)) >> 32);
    }
};

// The record of Poly made at compile time: every constant an immediate.
template <uint64_t Poly>
struct BuiltinConstants {
    static constexpr vekCRCOptPoly kRecord = make_opt_poly(Poly);
    static constexpr int kShift = 32 - gf2::degree_of(Poly);
    static constexpr uint64_t kMu96 = gf2::barrett_mu96_low(gf2::pprime_low(Poly));

    template <class S>
    VEK_INLINE typename S::V fold(int blocks) const {
        return S::pair(uint64_t{kRecord.k[fold_index(blocks)]} << 32, uint64_t{kRecord.k[fold_index(blocks) + 1]} << 32);
    }
    VEK_INLINE uint32_t k96() const { return kRecord.k[1]; }
    VEK_INLINE uint64_t mu() const { return kRecord.mu; }
    VEK_INLINE uint64_t pprime(int s) const { return Poly << s; }
    VEK_INLINE uint32_t plo(int s) const { return static_cast<uint32_t>(Poly << s); }
    VEK_INLINE uint64_t mu96() const { return kMu96; }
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

    template <class S>
    VEK_INLINE typename S::V first(typename S::V raw) const {
        return S::bit_and(raw, S::byte0_mask(first_mask));
    }
    template <class S>
    VEK_INLINE typename S::V last(typename S::V raw) const {
        return S::bit_and(raw, S::top_byte_mask(last_mask));
    }
    // The same on a value whose least significant byte is byte n-1.
    VEK_INLINE __m128i last_of_value(__m128i v) const { return _mm_and_si128(v, Simd128::byte0_mask(last_mask)); }
};

template <class S, int A>
struct Engine {
    using Simd = S;
    static constexpr int kLanes = A;
};

template <class C>
VEK_INLINE uint32_t reduce(__m128i a, const C& c, int s) {
    return reduce128(a, c.k96(), c.mu96(), c.plo(s)) >> s;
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
template <class S, int A, class E>
VEK_INLINE void pass(Lanes<S, A>& acc, typename S::V k, const uint8_t* p, int64_t n, int64_t pos, const E& e) {
    constexpr int64_t kPass = int64_t{A} * S::kBytes;
    VEK_EACH_LANE
    for (int j = 0; j < A - 1; ++j) acc.v[j] = S::fold_xor(acc.v[j], k, S::reverse(S::load(p + pos + j * S::kBytes)));
    typename S::V raw = S::load(p + pos + (A - 1) * S::kBytes);
    if constexpr (E::kMasks)
        if (pos + kPass == n) raw = e.template last<S>(raw);
    acc.v[A - 1] = S::fold_xor(acc.v[A - 1], k, S::reverse(raw));
}

// The sum of v[0..N-1] as a tree of additions, log2(N) deep.
template <class S, int N>
VEK_INLINE typename S::V xor_tree(const typename S::V* v) {
    if constexpr (N == 1)
        return v[0];
    else
        return S::bit_xor(xor_tree<S, N / 2>(v), xor_tree<S, N - N / 2>(v + N / 2));
}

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
        last = Simd128::fold_xor(S::lo(acc.v[A - 1]), c.template fold<Simd128>(1), S::hi(acc.v[A - 1]));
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
        do {
            pass(acc, k, p, n, pos, e);
            pos += kPass;
        } while (n - pos >= kPass);
    }
    // Nothing but the tail left: every lane straight into one block.
    if constexpr (A > 1 && A * S::kBlocks <= 8 && S::kBlocks <= 2)
        if (n - pos < 16) return merge_all(acc, c);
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

// The left-aligned register start I, the CRC of p[0..n-1] (n >= 1).
template <class Eng, class C, class E>
VEK_INLINE uint32_t crc_bytes(const uint8_t* p, int64_t n, uint32_t i, int s, const C& c, const E& e) {
    if (n <= 16) return short_crc(p, static_cast<int>(n), i, s, c, e);
    int64_t pos = 0;
    __m128i a = fold_start<typename Eng::Simd, Eng::kLanes>(p, n, pos, on_top(i), c, e);
    // The last r = 0..15 bytes: the tail's low r bytes are the new ones.
    if (const int r = static_cast<int>(n - pos); r > 0) {
        const __m128i tail = Simd128::reverse(e.template last<Simd128>(Simd128::load(p + (n - 16))));
        a = partial_step(a, tail, r, c.template fold<Simd128>(1));
    }
    return reduce(a, c, s);
}

// The left-aligned register start: init's bits at and above the degree drop.
VEK_INLINE uint32_t register_start(uint32_t init, int s) { return static_cast<uint32_t>(uint64_t{init} << s); }

template <class Eng>
vekStatus crc_record(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t degree, const vekCRCOptPoly* pOptPoly,
                     uint32_t* pCRC) {
    const int s = 32 - degree;
    *pCRC = crc_bytes<Eng>(pSrc, len, register_start(init, s), s, RecordConstants{pOptPoly}, PlainEdges{});
    return vekStatusOk;
}

// Entry I of List with its constants built in: the degree and the record
// are those of the entry and are not read.
template <class Eng, const auto& List, std::size_t I>
vekStatus crc_builtin(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t, const vekCRCOptPoly*,
                      uint32_t* pCRC) {
    using C = BuiltinConstants<List[I].poly>;
    *pCRC = crc_bytes<Eng>(pSrc, len, register_start(init, C::kShift), C::kShift, C{}, PlainEdges{});
    return vekStatusOk;
}

template <class Eng, const auto& List, std::size_t I>
uint32_t crc_window(const uint8_t* p, int32_t n, uint8_t first_mask, uint8_t last_mask) {
    using C = BuiltinConstants<List[I].poly>;
    return crc_bytes<Eng>(p, n, 0, C::kShift, C{}, MaskedEdges{first_mask, last_mask});
}

// Window kernels only for the entries with a fixed CRC.
template <class Eng, const auto& List, std::size_t I>
constexpr WindowFn window_slot() {
    if constexpr (List[I].fixed != FixedCrc::none)
        return &crc_window<Eng, List, I>;
    else
        return nullptr;
}

template <class Wide, class Narrow, const auto& List, std::size_t... I>
constexpr KernelTableOf<sizeof...(I)> make_table(std::index_sequence<I...>) {
    return {&crc_record<Wide>,
            &crc_record<Narrow>,
            {&crc_builtin<Wide, List, I>...},
            {&crc_builtin<Narrow, List, I>...},
            {window_slot<Wide, List, I>()...}};
}

// The table of a tier for the built-in polynomials of List: Wide is its
// widest engine, Narrow the one behind a "no" for VPCLMULQDQ.
template <class Wide, class Narrow, const auto& List = kModuleBuiltins>
constexpr auto make_table() {
    return make_table<Wide, Narrow, List>(std::make_index_sequence<std::size(List)>{});
}

}  // namespace
}  // namespace vek

#endif
