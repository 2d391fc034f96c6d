// The table-driven path of every model: slicing by 16 over the record's
// tables, then byte by byte; and single bits, for the edges of a bit window.
// Plain x86-64 code; it serves every length on every tier and the short
// messages of the folding paths.
#ifndef VEK_ANY_TABLE_H
#define VEK_ANY_TABLE_H

#include <cstdint>
#include <cstring>

#include "any/model.h"

namespace vek::any {

inline uint64_t load_le64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline uint64_t load_be64(const uint8_t* p) { return __builtin_bswap64(load_le64(p)); }

// The compilers turn a tree of XORs into one chain of XORs with memory
// operands, which puts every lookup on the loop's path (16 deep, where a tree
// is 4).  An empty asm makes each partial sum opaque, so the tree stays.
inline uint64_t opaque(uint64_t v) {
    __asm__("" : "+r"(v));
    return v;
}

// XOR of the lookups of the eight bytes of v in tables t[k0 + 7] (byte 7,
// the most significant) down to t[k0] (byte 0), as a tree.
inline uint64_t lookup8_be(const uint64_t (*t)[256], int k0, uint64_t v) {
    const uint64_t a = t[k0 + 7][v >> 56] ^ t[k0 + 6][(v >> 48) & 0xFF];
    const uint64_t b = t[k0 + 5][(v >> 40) & 0xFF] ^ t[k0 + 4][(v >> 32) & 0xFF];
    const uint64_t c = t[k0 + 3][(v >> 24) & 0xFF] ^ t[k0 + 2][(v >> 16) & 0xFF];
    const uint64_t d = t[k0 + 1][(v >> 8) & 0xFF] ^ t[k0][v & 0xFF];
    return opaque(opaque(a) ^ opaque(b)) ^ opaque(opaque(c) ^ opaque(d));
}

// The same with byte 0 (the least significant) in table k0 + 7.
inline uint64_t lookup8_le(const uint64_t (*t)[256], int k0, uint64_t v) {
    const uint64_t a = t[k0 + 7][v & 0xFF] ^ t[k0 + 6][(v >> 8) & 0xFF];
    const uint64_t b = t[k0 + 5][(v >> 16) & 0xFF] ^ t[k0 + 4][(v >> 24) & 0xFF];
    const uint64_t c = t[k0 + 3][(v >> 32) & 0xFF] ^ t[k0 + 2][(v >> 40) & 0xFF];
    const uint64_t d = t[k0 + 1][(v >> 48) & 0xFF] ^ t[k0][v >> 56];
    return opaque(opaque(a) ^ opaque(b)) ^ opaque(opaque(c) ^ opaque(d));
}

// One step of 16 bytes at p in each bit order's frame (refin = 0: the
// register r * x^(64 - w); refin = 1: the reflected register).  The register
// meets only the first eight bytes; the lookups of the other eight do not
// wait for it.
inline uint64_t step16_msb(const uint64_t (*t)[256], uint64_t r, const uint8_t* p) {
    return lookup8_be(t, 8, load_be64(p) ^ r) ^ lookup8_be(t, 0, load_be64(p + 8));
}
inline uint64_t step16_refl(const uint64_t (*t)[256], uint64_t r, const uint8_t* p) {
    return lookup8_le(t, 8, load_le64(p) ^ r) ^ lookup8_le(t, 0, load_le64(p + 8));
}

// Two lanes of kLane bytes: one chain of lookups per 16 bytes is latency
// bound (about 14 cycles on Zen 5, where the lookups and XORs of one step
// issue in about 8), so two independent chains run side by side, the second
// from a zero register, and join as r(A || B) = r(A) * x^(8 kLane) + r0(B),
// x^(8 kLane) = x8n[kLaneLog2] mod P.  The join (about 64 dependent steps)
// costs about a tenth of a 2 x 2 KiB chunk.
inline constexpr int kLaneLog2 = 11;
inline constexpr int64_t kLane = int64_t{1} << kLaneLog2;

template <bool Refin>
inline uint64_t table_lanes(const vekaModel& m, uint64_t r, const uint8_t*& p, int64_t& n) {
    const uint64_t (*t)[256] = m.table;
    const int w = m.width, s = 64 - w;
    for (; n >= 2 * kLane; n -= 2 * kLane, p += 2 * kLane) {
        uint64_t a = r, b = 0;
        for (int64_t i = 0; i < kLane; i += 16) {
            if constexpr (Refin) {
                a = step16_refl(t, a, p + i);
                b = step16_refl(t, b, p + kLane + i);
            } else {
                a = step16_msb(t, a, p + i);
                b = step16_msb(t, b, p + kLane + i);
            }
        }
        // a carried over B's kLane bytes, in the catalogue's register.
        if constexpr (Refin)
            r = reflect(mul_mod(reflect(a, w), m.x8n[kLaneLog2], m.poly, w), w) ^ b;
        else
            r = (mul_mod(a >> s, m.x8n[kLaneLog2], m.poly, w) << s) ^ b;
    }
    return r;
}

// The last n < 16 bytes in the frame's register r: slicing by 8, then byte
// by byte.  refin = 0: the first byte's bits are the frame's top eight, so a
// big-endian load lines eight bytes up with the register; reflected: they are
// the register's low eight.
template <bool Refin>
inline uint64_t table_tail(const uint64_t (*t)[256], uint64_t r, const uint8_t* p, int64_t n) {
    if (n >= 8) {
        r = Refin ? lookup8_le(t, 0, load_le64(p) ^ r) : lookup8_be(t, 0, load_be64(p) ^ r);
        n -= 8;
        p += 8;
    }
    for (; n > 0; --n) r = Refin ? (r >> 8) ^ t[0][(r ^ *p++) & 0xFF] : (r << 8) ^ t[0][(r >> 56) ^ *p++];
    return r;
}

// The register after p[0..n-1] (n >= 0), from reg: two lanes, then slicing
// by 16, then the tail.  For refin = 0 the frame is the 64-bit one (the
// register r as r * x^(64 - w)).
template <bool Refin>
inline uint64_t table_run_as(const vekaModel& m, uint64_t reg, const uint8_t* p, int64_t n) {
    const uint64_t (*t)[256] = m.table;
    const int s = Refin ? 0 : 64 - m.width;
    uint64_t r = table_lanes<Refin>(m, reg << s, p, n);
    for (; n >= 16; n -= 16, p += 16) r = Refin ? step16_refl(t, r, p) : step16_msb(t, r, p);
    return table_tail<Refin>(t, r, p, n) >> s;
}

// The same for a message no longer than 16 bytes: no lanes, no loop.
template <bool Refin>
inline uint64_t table_short_as(const vekaModel& m, uint64_t reg, const uint8_t* p, int64_t n) {
    const uint64_t (*t)[256] = m.table;
    const int s = Refin ? 0 : 64 - m.width;
    const uint64_t r = reg << s;
    if (n == 16) return (Refin ? step16_refl(t, r, p) : step16_msb(t, r, p)) >> s;
    return table_tail<Refin>(t, r, p, n) >> s;
}

inline uint64_t table_run(const vekaModel& m, uint64_t reg, const uint8_t* p, int64_t n) {
    return m.refin ? table_run_as<true>(m, reg, p, n) : table_run_as<false>(m, reg, p, n);
}

// The register after bits first .. first+count-1 of byte b in the model's
// input order (refin = 0: bit 0 is the byte's most significant), count <= 8.
inline uint64_t bits_run(const vekaModel& m, uint64_t reg, uint8_t b, int first, int count) {
    const int w = m.width;
    if (!m.refin) {
        for (int i = first; i < first + count; ++i) {
            const uint64_t top = ((reg >> (w - 1)) ^ (b >> (7 - i))) & 1;
            reg = (reg << 1) & width_mask(w);
            if (top) reg ^= m.poly;
        }
        return reg;
    }
    // The reflected polynomial is table[0][0x80]: seven shifts bring 0x80's
    // bit to bit 0, the eighth shifts it out and adds the polynomial once.
    const uint64_t rpoly = m.table[0][0x80];
    for (int i = first; i < first + count; ++i) {
        const uint64_t low = (reg ^ (b >> i)) & 1;
        reg >>= 1;
        if (low) reg ^= rpoly;
    }
    return reg;
}

}  // namespace vek::any

#endif
