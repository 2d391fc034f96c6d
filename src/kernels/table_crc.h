// Table-driven CRC loops for processors (and lengths) where carry-less folding
// does not pay: slicing-by-N over compile-time tables.
//
// Conventions: MSB-first, no reflection, no final XOR.  The register is
// left-aligned in 32 bits: a polynomial P of degree d (1 <= d <= 32, given with
// its x^d term; bit i is the coefficient of x^i) works as P' = P * x^(32-d), and
// the register holds R = CRC * x^(32-d).  Since x^(32-d) divides both P' and
// every product below, (A * x^(32-d)) mod P' = (A mod P) * x^(32-d): one 32-bit
// loop serves every degree, and CRC = R >> (32 - d) at the end.
//
// Table k holds T_k[i] = (i * x^(32+8k)) mod P', i read as a polynomial of
// degree < 8.  Absorbing m <= N message bytes M (the big-endian value of those
// bytes, first byte most significant) computes
//     R' = (R * x^(8m) + M * x^32) mod P'.
// Let A = R * x^(8m) + M * x^32.  Its low 32 bits are R * x^(8m) truncated
// (nonzero only for m < 4) and already reduced; above them sit
// H = M + R * x^(8m-32), m bytes long, whose byte k (counted from the least
// significant) carries weight x^(32+8k) and reduces through T_k.  So
//     R' = low32(R << 8m) ^ XOR_k T_k[byte k of H],
// and bytes of H at k >= m are zero, which T_k[0] = 0 absorbs: the lookups
// need not know m.  A full step (m = N) has only the top four bytes of H
// depending on R; the other N - 4 lookups are off the loop-carried chain.
#ifndef VEK_KERNELS_TABLE_CRC_H
#define VEK_KERNELS_TABLE_CRC_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vek {

template <int N>
struct CrcTables {
    uint32_t t[N][256];
};

// The N tables of poly.  T_0 bit by bit: i * x^32 is i in the top byte of the
// register multiplied by x eight times, P' subtracted whenever x^32 appears.
// T_k from T_(k-1): one more factor x^8, the byte shifted out reduced by T_0.
// A polynomial of degree outside 1..32 gives all-zero tables.
template <int N>
constexpr CrcTables<N> make_crc_tables(uint64_t poly) {
    static_assert(N >= 1, "at least one table");
    CrcTables<N> tb{};
    int d = -1;
    for (int i = 0; i < 64; ++i)
        if ((poly >> i) & 1) d = i;
    if (d < 1 || d > 32) return tb;
    const uint32_t plo = static_cast<uint32_t>(poly << (32 - d));  // P' without x^32
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int b = 0; b < 8; ++b) c = (c & 0x80000000u) ? (c << 1) ^ plo : c << 1;
        tb.t[0][i] = c;
    }
    for (int k = 1; k < N; ++k)
        for (int i = 0; i < 256; ++i) {
            const uint32_t prev = tb.t[k - 1][i];
            tb.t[k][i] = (prev << 8) ^ tb.t[0][prev >> 24];
        }
    return tb;
}

namespace table_crc_detail {

inline uint64_t load_be64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

inline uint32_t load_be32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

// XOR of T_(K+j)[byte j of w] over the four bytes of w.
template <int K, int N>
inline uint32_t gather4(const CrcTables<N>& T, uint32_t w) {
    return (T.t[K + 3][w >> 24] ^ T.t[K + 2][(w >> 16) & 0xFF]) ^
           (T.t[K + 1][(w >> 8) & 0xFF] ^ T.t[K][w & 0xFF]);
}

template <int K, int N>
inline uint32_t gather8(const CrcTables<N>& T, uint64_t h) {
    return gather4<K + 4>(T, static_cast<uint32_t>(h >> 32)) ^ gather4<K>(T, static_cast<uint32_t>(h));
}

// One full block of N bytes at p: H = M + R * x^(8N-32), R on the top word.
// The lookups that do not involve R are summed first so that the chain from
// R to R' is one XOR, four lookups and a three-deep XOR tree.
template <int N>
inline uint32_t step(const CrcTables<N>& T, uint32_t r, const uint8_t* p, uint64_t first_clear) {
    const uint64_t d0 = load_be64(p) & ~(first_clear << 56);
    const uint32_t top = static_cast<uint32_t>(d0 >> 32) ^ r;
    uint32_t rest = gather4<N - 8>(T, static_cast<uint32_t>(d0));
    if constexpr (N == 16) rest ^= gather8<0>(T, load_be64(p + 8));
    return rest ^ gather4<N - 4>(T, top);
}

// m bytes (1 <= m <= 8) held as the big-endian value w.  R * x^(8m-32) is
// (R * x^32) >> (64 - 8m) above the 32 low bits (shift 0..56) and
// R << 8m within them (zero once m >= 4; split in two shifts of at most 56
// so that m = 8 stays defined).
template <int N>
inline uint32_t absorb8(const CrcTables<N>& T, uint32_t r, uint64_t w, unsigned m) {
    const uint64_t h = w ^ ((uint64_t{r} << 32) >> (64 - 8 * m));
    const uint32_t low = static_cast<uint32_t>((uint64_t{r} << (8 * m - 8)) << 8);
    return low ^ gather8<0>(T, h);
}

// m bytes (9 <= m <= 16) as two words, wh the first m - 8 bytes and wl the
// last eight.  R * x^(8m-32) = (R * x^32) * x^(8m-64) spans both words:
// its upper part is (R * x^32) >> (128 - 8m) (shift 0..56), its lower part
// (R * x^32) << (8m - 64) (shift 8..64, taken as two so that 64 stays defined).
template <int N>
inline uint32_t absorb16(const CrcTables<N>& T, uint32_t r, uint64_t wh, uint64_t wl, unsigned m) {
    const uint64_t v = uint64_t{r} << 32;
    const uint64_t hh = wh ^ (v >> (128 - 8 * m));
    const uint64_t hl = wl ^ ((v << (8 * m - 72)) << 8);
    return gather8<8>(T, hh) ^ gather8<0>(T, hl);
}

// first_clear: the bits to clear in byte 0; last_keep: ANDed with the word
// that holds byte n-1 as its least significant byte.
template <int N>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline uint32_t update(const CrcTables<N>& T, uint32_t r, const uint8_t* p, std::size_t n,
                       uint64_t first_clear, uint64_t last_keep) {
    static_assert(N == 8 || N == 16, "slicing by 8 or by 16");
    if (n == 0) return r;
    if (n < static_cast<std::size_t>(N)) {
        // The whole message is shorter than a block: read exactly its bytes,
        // with loads that overlap where n is not a load width (the bytes
        // they share land on the same positions, so OR is exact).
        const auto m = static_cast<unsigned>(n);
        if constexpr (N == 16) {
            if (m > 8) {
                const uint64_t wh = (load_be64(p) >> (128 - 8 * m)) & ~(first_clear << (8 * m - 72));
                const uint64_t wl = load_be64(p + m - 8) & last_keep;
                return absorb16(T, r, wh, wl, m);
            }
        }
        uint64_t w;
        if (m >= 4)
            w = (uint64_t{load_be32(p)} << (8 * m - 32)) | load_be32(p + m - 4);
        else
            w = (uint64_t{p[0]} << (8 * m - 8)) | (uint64_t{p[m / 2]} << (8 * (m - 1 - m / 2))) | p[m - 1];
        w &= ~(first_clear << (8 * m - 8)) & last_keep;
        return absorb8(T, r, w, m);
    }
    // n >= N: full blocks, then the last m = 1..N bytes (a whole block when N
    // divides n, so that byte n-1 is always in the tail).  The tail is read as
    // the last N bytes, which lie inside the message, its first N - m bytes
    // masked off.
    unsigned m = static_cast<unsigned>(n % N);
    if (m == 0) m = N;
    const uint8_t* const end = p + n;
    for (std::size_t blocks = (n - m) / N; blocks > 0; --blocks) {
        r = step(T, r, p, first_clear);
        first_clear = 0;
        p += N;
    }
    if constexpr (N == 16) {
        if (m > 8) {
            const uint64_t keep = ~uint64_t{0} >> (128 - 8 * m);
            const uint64_t wh = load_be64(end - 16) & keep & ~(first_clear << (8 * m - 72));
            return absorb16(T, r, wh, load_be64(end - 8) & last_keep, m);
        }
    }
    const uint64_t keep = ~uint64_t{0} >> (64 - 8 * m);
    const uint64_t w = load_be64(end - 8) & keep & ~(first_clear << (8 * m - 8)) & last_keep;
    return absorb8(T, r, w, m);
}

}  // namespace table_crc_detail

// The left-aligned register after the n bytes at p (any alignment; reads
// exactly p[0..n-1]; n = 0 returns r).
template <int N>
inline uint32_t table_update(const CrcTables<N>& T, uint32_t r, const uint8_t* p, std::size_t n) {
    return table_crc_detail::update(T, r, p, n, 0, ~uint64_t{0});
}

// The same with byte 0 ANDed with first_mask and byte n-1 with last_mask (both
// when n = 1).  The masks are applied to the loaded words in registers; reads
// exactly p[0..n-1].
template <int N>
inline uint32_t table_update_masked(const CrcTables<N>& T, uint32_t r, const uint8_t* p, std::size_t n,
                                    uint8_t first_mask, uint8_t last_mask) {
    return table_crc_detail::update(T, r, p, n, uint64_t{static_cast<uint8_t>(~first_mask)},
                                    ~uint64_t{static_cast<uint8_t>(~last_mask)});
}

// Slices of the built-in tables: see bench/bench_table_crc.cpp for the choice.
inline constexpr int kBuiltinSlices = 8;
using BuiltinCrcTables = CrcTables<kBuiltinSlices>;

// The built-in polynomials, in the order of the built-in records.
inline constexpr BuiltinCrcTables kCrcTables11023 = make_crc_tables<kBuiltinSlices>(0x11023);
inline constexpr BuiltinCrcTables kCrcTables11021 = make_crc_tables<kBuiltinSlices>(0x11021);
inline constexpr BuiltinCrcTables kCrcTables18BB7 = make_crc_tables<kBuiltinSlices>(0x18BB7);
inline constexpr BuiltinCrcTables kCrcTables1864CFB = make_crc_tables<kBuiltinSlices>(0x1864CFB);
inline constexpr BuiltinCrcTables kCrcTables1800063 = make_crc_tables<kBuiltinSlices>(0x1800063);
inline constexpr BuiltinCrcTables kCrcTables1B2B117 = make_crc_tables<kBuiltinSlices>(0x1B2B117);
inline constexpr BuiltinCrcTables kCrcTables104C11DB7 = make_crc_tables<kBuiltinSlices>(0x104C11DB7);

}  // namespace vek

#endif
