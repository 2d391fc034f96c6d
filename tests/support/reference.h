// The independent reference every path is compared with: polynomial long
// division one bit at a time over an augmented message, written without any
// of the library's code or constants.
#ifndef VEKTEST_REFERENCE_H
#define VEKTEST_REFERENCE_H

#include <cstddef>
#include <cstdint>

namespace vektest {

inline int ref_degree(uint64_t poly) {
    int d = -1;
    for (int i = 0; i < 64; ++i)
        if ((poly >> i) & 1) d = i;
    return d;
}

// Remainder modulo poly (degree d) of a polynomial fed bit by bit from its
// highest coefficient: shift the bit in, subtract poly when x^d appears.
struct LongDivision {
    uint64_t poly;
    int d;
    uint64_t rem = 0;
    void bit(unsigned b) {
        rem = (rem << 1) | (b & 1);
        if ((rem >> d) & 1) rem ^= poly;
    }
    void byte(uint8_t v) {
        for (int i = 7; i >= 0; --i) bit(v >> i);
    }
    void zeros(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) bit(0);
    }
};

// (init * x^(8n) + M(x) * x^d) mod P, M the n bytes read most significant bit
// first; the low d bits of init take part.
inline uint32_t ref_crc(const uint8_t* p, std::size_t n, uint64_t poly, uint32_t init = 0) {
    const int d = ref_degree(poly);
    LongDivision msg{poly, d};
    for (std::size_t i = 0; i < n; ++i) msg.byte(p[i]);
    msg.zeros(static_cast<std::size_t>(d));
    LongDivision pre{poly, d};
    for (int i = d - 1; i >= 0; --i) pre.bit(static_cast<unsigned>(init >> i));
    pre.zeros(8 * n);
    return static_cast<uint32_t>(msg.rem ^ pre.rem);
}

// The bit-window CRC by positions: of the ceil(end / 8) bytes at p, the bits at
// positions begin .. end-1 (position q is bit q % 8 of byte q / 8) count as they
// are and every other bit as zero; bytes enter in order, each bit 7 first.
inline uint32_t ref_crc_bits(const uint8_t* p, int64_t begin, int64_t end, uint64_t poly) {
    const int d = ref_degree(poly);
    LongDivision div{poly, d};
    const int64_t n = (end + 7) / 8;
    for (int64_t i = 0; i < n; ++i)
        for (int j = 7; j >= 0; --j) {
            const int64_t q = 8 * i + j;
            div.bit(q >= begin && q < end ? (p[i] >> j) & 1u : 0u);
        }
    div.zeros(static_cast<std::size_t>(d));
    return static_cast<uint32_t>(div.rem);
}

// A w-bit field written at bit position pos: bytes inside the field are
// replaced, bytes it covers in part keep their other bits and gain its set bits.
inline void ref_write_field(uint8_t* dst, int64_t pos, int w, uint32_t value) {
    for (int64_t i = pos / 8; i <= (pos + w - 1) / 8; ++i)
        if (8 * i >= pos && 8 * i + 7 <= pos + w - 1) dst[i] = 0;
    for (int j = 0; j < w; ++j)
        if ((value >> j) & 1u) dst[(pos + j) / 8] = static_cast<uint8_t>(dst[(pos + j) / 8] | (1u << ((pos + j) % 8)));
}

// a * b mod poly (degree d <= 32; a and b below 2^d): shift-and-add, reducing
// after every doubling of a.
inline uint64_t ref_mulmod(uint64_t a, uint64_t b, uint64_t poly) {
    const int d = ref_degree(poly);
    uint64_t r = 0;
    for (int i = 0; i < d; ++i) {
        if ((b >> i) & 1) r ^= a;
        a <<= 1;
        if ((a >> d) & 1) a ^= poly;
    }
    return r;
}

// x^e mod poly (degree 2 to 32) by square-and-multiply over the bits of e,
// highest first; e may be far beyond what a bit-at-a-time shift could reach
// (8 * 2^31 and more).
inline uint64_t ref_xpow_mod(uint64_t e, uint64_t poly) {
    int top = 63;
    while (top > 0 && ((e >> top) & 1) == 0) --top;
    uint64_t r = 1;
    for (int i = top; i >= 0; --i) {
        r = ref_mulmod(r, r, poly);
        if ((e >> i) & 1) r = ref_mulmod(r, 2, poly);
    }
    return r;
}

// floor(x^64 / divisor) for a divisor of degree 32, by schoolbook division of
// the 65-bit dividend: subtract the divisor under each leading one, top down.
inline uint64_t ref_x64_quotient(uint64_t divisor) {
    unsigned __int128 rem = static_cast<unsigned __int128>(1) << 64;
    uint64_t q = 0;
    for (int i = 32; i >= 0; --i)
        if ((rem >> (32 + i)) & 1) {
            rem ^= static_cast<unsigned __int128>(divisor) << i;
            q |= uint64_t{1} << i;
        }
    return q;
}

}  // namespace vektest

#endif
