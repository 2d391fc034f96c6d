// The constant record of one polynomial and the library's built-in records.
#ifndef VEK_KERNELS_RECORDS_H
#define VEK_KERNELS_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "kernels/gf2.h"
#include "vekez4.h"

namespace vek {

// k[i] = x^(e_i) mod P'.  Used as the upper half of a 64-bit lane, k[i] stands
// for x^(e_i + 32), so the pair (k[2m-1], k[2m]) folds a 128-bit value forward
// by 128*m bits (e = 128m - 32 for its low half, 128m + 32 for its high half);
// k[0] folds the top 32 bits of the last value onto its lower 96, and
// (k[17], k[18]) fold by 2048 bits.
inline constexpr uint32_t kOptPolyExponents[19] = {64,  96,  160, 224, 288, 352, 416,  480,  544, 608,
                                                   672, 736, 800, 864, 928, 992, 1056, 2016, 2080};

// Fills the three fields of `r` for poly (degree 8, 16, 24 or 32), in the
// order poly, mu, k[0..18], and touches no other byte of the record: the one
// generator behind the export veksGenCRCOptPoly_8u and the built-in table.
// Bit-serial, about 13,400 register steps: each k[i] is x^(e_i) mod P' from 1.
constexpr void fill_opt_poly(uint64_t poly, vekCRCOptPoly& r) {
    const uint32_t plo = gf2::pprime_low(poly);
    r.poly = poly;
    r.mu = gf2::barrett_mu(plo);
    for (int i = 0; i < 19; ++i) r.k[i] = gf2::xpow_mod(kOptPolyExponents[i], plo);
}

// The record for poly, as a value (for the compile-time table).
constexpr vekCRCOptPoly make_opt_poly(uint64_t poly) {
    vekCRCOptPoly r{};
    fill_opt_poly(poly, r);
    return r;
}

// The public layout: natural alignment, fields in this order.
static_assert(offsetof(vekCRCOptPoly, poly) == 0 && offsetof(vekCRCOptPoly, mu) == 8 &&
                  offsetof(vekCRCOptPoly, k) == 16 && sizeof(vekCRCOptPoly) == 96 && alignof(vekCRCOptPoly) == 8,
              "vekCRCOptPoly layout");

// The records the generic CRC knows by polynomial (entry 2, T10-DIF, is served
// by kernels with these constants built in).
inline constexpr vekCRCOptPoly crcOptPolyTable[7] = {
    make_opt_poly(0x11023),      // x^16 + x^12 + x^5 + x + 1, the fixed CRC16
    make_opt_poly(0x11021),      // CRC-16-CCITT
    make_opt_poly(0x18BB7),      // CRC-16 of T10 DIF
    make_opt_poly(0x1864CFB),    // gCRC24A
    make_opt_poly(0x1800063),    // gCRC24B
    make_opt_poly(0x1B2B117),    // gCRC24C
    make_opt_poly(0x104C11DB7),  // CRC-32 of IEEE 802.3
};

// The entry of crcOptPolyTable that holds poly, or -1.
inline int builtin_entry(uint64_t poly) {
    switch (poly) {
        case 0x11023: return 0;
        case 0x11021: return 1;
        case 0x18BB7: return 2;
        case 0x1864CFB: return 3;
        case 0x1800063: return 4;
        case 0x1B2B117: return 5;
        case 0x104C11DB7: return 6;
        default: return -1;
    }
}

}  // namespace vek

#endif
