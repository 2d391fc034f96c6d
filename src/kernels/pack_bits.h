// Rows of one-bit-per-byte values (a byte 0 or 1 per bit, as NumPy holds bit
// arrays) packed eight to a byte in a CRC model's input order: for refin =
// false the first of eight bits becomes the byte's most significant bit, for
// refin = true its least significant.
//
// One loop for every width; the lanes type says how a load of kBytes values
// becomes kBytes / 8 packed bytes:
//   PackLanes64   plain x86-64: a 64-bit multiply per eight values
//   PackLanes128  SSSE3: PSLLW by 7 and PMOVMSKB, 16 values per load
//   PackLanes256  AVX2: the same on 32 values
//   PackLanes512  AVX-512 BW: VPTESTMB to an opmask, 64 values per load
// Bit k of a movemask is byte k's, so the masks come out least significant
// bit first; for refin = false the bytes of every 8-byte group are reversed
// first (a byte shuffle per load, BSWAP on the 64-bit lanes), which reverses
// the bits of each packed byte.  Validity: the OR of every value loaded,
// checked once per call for a bit other than bit 0.  Each lanes type needs
// its unit's flags; internal linkage, as every kernel header.
#ifndef VEK_KERNELS_PACK_BITS_H
#define VEK_KERNELS_PACK_BITS_H

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#define VEK_PACK_INLINE inline __attribute__((always_inline))

namespace vek {
namespace {

// Eight values b_0..b_7 (b_0 first in memory, loaded little-endian) into one
// byte with b_k at bit k.  Multiplying by sum_k 2^(56 - 7k) moves b_j * 2^(8j)
// to bit 56 + 8j - 7k; these positions differ for every pair (j, k) (equal
// ones would need 8 | k - k'), so no carries arise, and the top byte holds
// only the j = k terms: bit 56 + k.  Values other than 0 or 1 give a wrong
// byte, which the validity check rejects.
VEK_PACK_INLINE uint8_t pack8_lsb_first(uint64_t w) {
    return static_cast<uint8_t>((w * 0x0102040810204080u) >> 56);
}

struct PackLanes64 {
    using V = uint64_t;
    static constexpr int kBytes = 8;
    static VEK_PACK_INLINE V load(const uint8_t* p) {
        V w;
        std::memcpy(&w, p, 8);
        return w;
    }
    static VEK_PACK_INLINE V msb_first(V w) { return __builtin_bswap64(w); }
    static VEK_PACK_INLINE V bit_or(V a, V b) { return a | b; }
    static VEK_PACK_INLINE V zero() { return 0; }
    static VEK_PACK_INLINE bool clean(V acc) { return (acc & 0xFEFEFEFEFEFEFEFEu) == 0; }
    static VEK_PACK_INLINE void pack_store(V w, uint8_t* out) { *out = pack8_lsb_first(w); }
};

#if defined(__SSSE3__)
struct PackLanes128 {
    using V = __m128i;
    static constexpr int kBytes = 16;
    static VEK_PACK_INLINE V load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static VEK_PACK_INLINE V msb_first(V v) {
        return _mm_shuffle_epi8(v, _mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7));
    }
    static VEK_PACK_INLINE V bit_or(V a, V b) { return _mm_or_si128(a, b); }
    static VEK_PACK_INLINE V zero() { return _mm_setzero_si128(); }
    static VEK_PACK_INLINE bool clean(V acc) {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(acc, _mm_set1_epi8(-2)), zero())) == 0xFFFF;
    }
    // Bit 0 of each byte to its bit 7 (a 16-bit shift: what crosses into the
    // upper byte lands below its bit 7), then the bytes' top bits.
    static VEK_PACK_INLINE void pack_store(V v, uint8_t* out) {
        const auto m = static_cast<uint16_t>(_mm_movemask_epi8(_mm_slli_epi16(v, 7)));
        std::memcpy(out, &m, 2);
    }
};
#endif

#if defined(__AVX2__)
struct PackLanes256 {
    using V = __m256i;
    static constexpr int kBytes = 32;
    static VEK_PACK_INLINE V load(const uint8_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static VEK_PACK_INLINE V msb_first(V v) {
        return _mm256_shuffle_epi8(v, _mm256_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                                      11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7));
    }
    static VEK_PACK_INLINE V bit_or(V a, V b) { return _mm256_or_si256(a, b); }
    static VEK_PACK_INLINE V zero() { return _mm256_setzero_si256(); }
    static VEK_PACK_INLINE bool clean(V acc) {
        return _mm256_testz_si256(acc, _mm256_set1_epi8(-2)) != 0;
    }
    static VEK_PACK_INLINE void pack_store(V v, uint8_t* out) {
        const auto m = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(v, 7)));
        std::memcpy(out, &m, 4);
    }
};
#endif

#if defined(__AVX512BW__)
struct PackLanes512 {
    using V = __m512i;
    static constexpr int kBytes = 64;
    static VEK_PACK_INLINE V load(const uint8_t* p) { return _mm512_loadu_si512(p); }
    static VEK_PACK_INLINE V msb_first(V v) {
        return _mm512_shuffle_epi8(v, _mm512_set4_epi32(0x08090A0B, 0x0C0D0E0F, 0x00010203, 0x04050607));
    }
    static VEK_PACK_INLINE V bit_or(V a, V b) { return _mm512_or_si512(a, b); }
    static VEK_PACK_INLINE V zero() { return _mm512_setzero_si512(); }
    static VEK_PACK_INLINE bool clean(V acc) { return _mm512_test_epi8_mask(acc, _mm512_set1_epi8(-2)) == 0; }
    static VEK_PACK_INLINE void pack_store(V v, uint8_t* out) {
        const uint64_t m = _mm512_test_epi8_mask(v, _mm512_set1_epi8(1));
        std::memcpy(out, &m, 8);
    }
};
#endif

// One load of L::kBytes values into L::kBytes / 8 bytes at out.
template <class L, bool kMsbFirst>
VEK_PACK_INLINE void pack_one(const uint8_t* bits, uint8_t* out, typename L::V& acc) {
    const typename L::V v = L::load(bits);
    acc = L::bit_or(acc, v);
    L::pack_store(kMsbFirst ? L::msb_first(v) : v, out);
}

template <class L, bool kMsbFirst>
bool pack_bits_in(const uint8_t* bits, int64_t n, uint8_t* out) {
    constexpr int64_t kOut = L::kBytes / 8;
    typename L::V acc = L::zero();
    int64_t i = 0;
    for (; i + 4 * kOut <= n; i += 4 * kOut) {
        pack_one<L, kMsbFirst>(bits + 8 * i, out + i, acc);
        pack_one<L, kMsbFirst>(bits + 8 * i + L::kBytes, out + i + kOut, acc);
        pack_one<L, kMsbFirst>(bits + 8 * i + 2 * L::kBytes, out + i + 2 * kOut, acc);
        pack_one<L, kMsbFirst>(bits + 8 * i + 3 * L::kBytes, out + i + 3 * kOut, acc);
    }
    for (; i + kOut <= n; i += kOut) pack_one<L, kMsbFirst>(bits + 8 * i, out + i, acc);
    // Fewer than kOut bytes left: eight values at a time.
    uint64_t tail = 0;
    for (; i < n; ++i) {
        const uint64_t w = PackLanes64::load(bits + 8 * i);
        tail |= w;
        out[i] = pack8_lsb_first(kMsbFirst ? PackLanes64::msb_first(w) : w);
    }
    return L::clean(acc) && PackLanes64::clean(tail);
}

// The packer's contract (PackBitsFn): out[0..n-1] from bits[0..8n-1], each
// value 0 or 1; reads exactly those 8n bytes.  False when one of them is
// neither, out then holding bytes of no meaning.
template <class L>
bool pack_bits_with(const uint8_t* bits, int64_t n, bool refin, uint8_t* out) {
    return refin ? pack_bits_in<L, false>(bits, n, out) : pack_bits_in<L, true>(bits, n, out);
}

}  // namespace
}  // namespace vek

#endif
