// The table-driven path of every model: slicing by 8 over the record's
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

// The register after p[0..n-1] (n >= 0), from reg.
inline uint64_t table_run(const vekaModel& m, uint64_t reg, const uint8_t* p, int64_t n) {
    const uint64_t (*t)[256] = m.table;
    if (!m.refin) {
        // In the 64-bit frame the first byte's bits are the top eight: a
        // big-endian load lines eight bytes up with the register.
        const int s = 64 - m.width;
        uint64_t r = reg << s;
        for (; n >= 8; n -= 8, p += 8) {
            r ^= __builtin_bswap64(load_le64(p));
            r = t[7][r >> 56] ^ t[6][(r >> 48) & 0xFF] ^ t[5][(r >> 40) & 0xFF] ^ t[4][(r >> 32) & 0xFF] ^
                t[3][(r >> 24) & 0xFF] ^ t[2][(r >> 16) & 0xFF] ^ t[1][(r >> 8) & 0xFF] ^ t[0][r & 0xFF];
        }
        for (; n > 0; --n) r = (r << 8) ^ t[0][(r >> 56) ^ *p++];
        return r >> s;
    }
    // Reflected: the first byte's bits are the register's low eight.
    uint64_t r = reg;
    for (; n >= 8; n -= 8, p += 8) {
        r ^= load_le64(p);
        r = t[7][r & 0xFF] ^ t[6][(r >> 8) & 0xFF] ^ t[5][(r >> 16) & 0xFF] ^ t[4][(r >> 24) & 0xFF] ^
            t[3][(r >> 32) & 0xFF] ^ t[2][(r >> 40) & 0xFF] ^ t[1][(r >> 48) & 0xFF] ^ t[0][r >> 56];
    }
    for (; n > 0; --n) r = (r >> 8) ^ t[0][(r ^ *p++) & 0xFF];
    return r;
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
