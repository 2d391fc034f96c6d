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
// degree < 8.  Absorbing m <= N message bytes M (their big-endian value, the
// first byte most significant) computes
//     R' = (R * x^(8m) + M * x^32) mod P'.
// Above x^32 this sum is H * x^32 with H = M + R * x^(8m-32); byte k of H
// (k = 0 the least significant) weighs x^(32+8k) and reduces through T_k, so
//     R' = XOR_k T_k[byte k of H].
// R meets only the first four message bytes: the lookups of the other m - 4
// bytes do not wait for R, and the loop-carried chain is one XOR, one byte
// extraction, one lookup and the XOR with the rest, per N bytes.  For m < 4,
// R's last 4 - m bytes sit at k < 0, where i * x^(32+8k) has degree < 32 and
// needs no reduction: they contribute R << 8m.
#ifndef VEK_KERNELS_TABLE_CRC_H
#define VEK_KERNELS_TABLE_CRC_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "kernels/gf2.h"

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
    const int d = gf2::degree_of(poly);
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

// The helpers are forced inline: each caller's constants (N, the masks, m for
// a full block) must fold into one body, and a call would save and restore
// the registers the block loop needs on every short message.
#if defined(__GNUC__)
#define VEK_TABLE_CRC_INLINE inline __attribute__((always_inline))
#else
#define VEK_TABLE_CRC_INLINE inline
#endif

VEK_TABLE_CRC_INLINE uint64_t load_be64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

VEK_TABLE_CRC_INLINE uint32_t load_be32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

using Rows = const uint32_t (*)[256];

// XOR of t[K + j][byte j of w] over the four bytes of w, byte 0 the least
// significant.
template <int K>
VEK_TABLE_CRC_INLINE uint32_t gather4(Rows t, uint32_t w) {
    return (t[K + 3][w >> 24] ^ t[K + 2][(w >> 16) & 0xFF]) ^ (t[K + 1][(w >> 8) & 0xFF] ^ t[K][w & 0xFF]);
}

template <int K>
VEK_TABLE_CRC_INLINE uint32_t gather8(Rows t, uint64_t w) {
    return gather4<K + 4>(t, static_cast<uint32_t>(w >> 32)) ^ gather4<K>(t, static_cast<uint32_t>(w));
}

// Bytes 4 .. N-1 of a block through T_(N-5) .. T_0, each read by its own load
// rather than shifted out of a word: one load instead of a shift and a
// zero-extension per byte, measured faster on Zen 3 for both N.
template <int N, std::size_t... J>
VEK_TABLE_CRC_INLINE uint32_t block_rest(Rows t, const uint8_t* p, std::index_sequence<J...>) {
    return (t[N - 5 - static_cast<int>(J)][p[4 + J]] ^ ...);
}

// One block of N bytes: the first four through T_(N-1) .. T_(N-4) with R
// added, the rest meanwhile.  first_clear: bits to clear in byte 0.
template <int N>
VEK_TABLE_CRC_INLINE uint32_t step(const CrcTables<N>& T, uint32_t r, const uint8_t* p, uint32_t first_clear) {
    const uint32_t top = (load_be32(p) & ~(first_clear << 24)) ^ r;
    return block_rest<N>(T.t, p, std::make_index_sequence<N - 4>{}) ^ gather4<0>(T.t + (N - 4), top);
}

// The last m bytes (1 <= m <= N) at q; reads exactly q[0..m-1].  first_clear
// and last_clear: bits to clear in byte 0 and byte m-1.
//
// m >= 4: as a block, with T_(m-1) .. T_(m-4) for the four bytes that meet R
// and the other m - 4 bytes, read as big-endian words ending at q + m and
// masked to those bytes, through T_(m-5) .. T_0.
// m < 4: the m bytes over R's first m, through T_(m-1) .. T_0, and R << 8m.
template <int N>
VEK_TABLE_CRC_INLINE uint32_t partial(const CrcTables<N>& T, uint32_t r, const uint8_t* q, unsigned m,
                                      uint32_t first_clear, uint32_t last_clear) {
    if (m < 4) {
        // q[0], q[m/2] and q[m-1] cover the 1 to 3 bytes; where two are the
        // same byte they land on the same position.
        uint32_t w = (uint32_t{q[0]} << (8 * m - 8)) | (uint32_t{q[m / 2]} << (8 * (m - 1 - m / 2))) | q[m - 1];
        w &= ~(first_clear << (8 * m - 8)) & ~last_clear;
        const uint32_t top = r ^ (w << (32 - 8 * m));
        uint32_t out = (top << (8 * m)) ^ T.t[m - 1][top >> 24];
        if (m >= 2) out ^= T.t[m - 2][(top >> 16) & 0xFF];
        if (m == 3) out ^= T.t[0][(top >> 8) & 0xFF];
        return out;
    }
    const unsigned c = m - 4;  // bytes after the four that meet R: 0 .. N-4
    const uint32_t top = (load_be32(q) & ~(first_clear << 24) & ~(c == 0 ? last_clear : 0)) ^ r;
    const Rows window = T.t + (m - 4);
    if constexpr (N == 16) {
        if (c > 4) {
            // 5 <= c <= 12: the last eight bytes, then up to four before them
            // (q + m - 8 >= q since m >= 9, q + m - 12 > q when c > 8).
            uint64_t lo = load_be64(q + m - 8) & ~uint64_t{last_clear};
            if (c < 8) lo &= ~uint64_t{0} >> (64 - 8 * c);
            uint32_t rest = gather8<0>(T.t, lo);
            if (c > 8) {
                const auto keep = static_cast<uint32_t>((uint64_t{1} << (8 * (c - 8))) - 1);
                rest ^= gather4<8>(T.t, load_be32(q + m - 12) & keep);
            }
            return rest ^ gather4<0>(window, top);
        }
    }
    const auto keep = static_cast<uint32_t>((uint64_t{1} << (8 * c)) - 1);  // 8c <= 32
    const uint32_t rest = gather4<0>(T.t, load_be32(q + m - 4) & keep & ~last_clear);
    return rest ^ gather4<0>(window, top);
}

template <int N>
VEK_TABLE_CRC_INLINE uint32_t update(const CrcTables<N>& T, uint32_t r, const uint8_t* p, std::size_t n,
                                     uint32_t first_clear, uint32_t last_clear) {
    static_assert(N == 8 || N == 16, "slicing by 8 or by 16");
    if (n == 0) return r;
    if (n < static_cast<std::size_t>(N)) return partial(T, r, p, static_cast<unsigned>(n), first_clear, last_clear);
    // Full blocks, then the last m = 1..N bytes: a whole block when N divides
    // n, so that byte n-1 is always in the part that takes last_clear.
    unsigned m = static_cast<unsigned>(n % N);
    if (m == 0) m = N;
    for (std::size_t blocks = (n - m) / N; blocks > 0; --blocks) {
        r = step(T, r, p, first_clear);
        first_clear = 0;
        p += N;
    }
    return partial(T, r, p, m, first_clear, last_clear);
}

#undef VEK_TABLE_CRC_INLINE

}  // namespace table_crc_detail

// The left-aligned register after the n bytes at p (any alignment; reads
// exactly p[0..n-1]; n = 0 returns r).
template <int N>
inline uint32_t table_update(const CrcTables<N>& T, uint32_t r, const uint8_t* p, std::size_t n) {
    return table_crc_detail::update(T, r, p, n, 0, 0);
}

// The same with byte 0 ANDed with first_mask and byte n-1 with last_mask (both
// when n = 1).  The masks are applied to the loaded words in registers; reads
// exactly p[0..n-1].
template <int N>
inline uint32_t table_update_masked(const CrcTables<N>& T, uint32_t r, const uint8_t* p, std::size_t n,
                                    uint8_t first_mask, uint8_t last_mask) {
    return table_crc_detail::update(T, r, p, n, static_cast<uint8_t>(~first_mask), static_cast<uint8_t>(~last_mask));
}

// Slices of the built-in tables.  Sixteen (16 KiB per polynomial): on Zen 3
// slicing by 16 is as fast as by 8 up to 8 bytes (the same single partial
// step), faster from 15 bytes on (one step instead of two or three), and
// about 1.6 times the bytes per cycle at 4 KiB, where by 8 waits on its
// loop-carried chain of one lookup per 8 bytes and by 16 has that chain per
// 16 bytes (bench/bench_table_crc.cpp).
inline constexpr int kBuiltinSlices = 16;
using BuiltinCrcTables = CrcTables<kBuiltinSlices>;

}  // namespace vek

#endif
