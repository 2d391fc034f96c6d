// The four fixed-polynomial CRCs: one record per member holds everything the
// shared folding engine, final reduction and bit-serial loop need.
#ifndef VEK_CRC_FIXED_MEMBERS_H
#define VEK_CRC_FIXED_MEMBERS_H

#include <cstdint>

#include "common/constants.h"

namespace vek {

struct FixedMember {
    int width;        // w: 16 or 24
    uint64_t poly;    // P with its x^w term
    uint64_t pprime;  // P' = P * x^(32 - w)
    uint64_t mu;      // floor(x^64 / P')
    // x^k mod P', 32-bit remainders of the scaled polynomial:
    uint32_t k512, k576;  // four-lane fold by 512 bits (low, high half)
    uint32_t k128, k192;  // single-lane fold by 128 bits
    uint32_t k96, k64;    // final reduction
};

// The folding engine needs more than one block: it takes n >= 17 bytes.  Up to
// 16 bytes the byte-aligned CRCs stay on the bit-serial loop, which is cheap
// enough there that neither the feature query nor the folding setup pays off.
inline constexpr int32_t kFoldMinLen = 17;

constexpr FixedMember make_fixed_member(uint64_t poly) {
    const int w = gf2::degree_of(poly);
    const uint32_t plo = gf2::pprime_low(poly);
    return FixedMember{w,
                       poly,
                       poly << (32 - w),
                       gf2::barrett_mu(plo),
                       gf2::xpow_mod(512, plo),
                       gf2::xpow_mod(576, plo),
                       gf2::xpow_mod(128, plo),
                       gf2::xpow_mod(192, plo),
                       gf2::xpow_mod(96, plo),
                       gf2::xpow_mod(64, plo)};
}

// x^16 + x^12 + x^5 + x + 1 (note the x term: not the CCITT 0x11021).
inline constexpr FixedMember kCrc16 = make_fixed_member(0x11023);
// gCRC24A, gCRC24B, gCRC24C of 3GPP TS 38.212.
inline constexpr FixedMember kCrc24a = make_fixed_member(0x1864CFB);
inline constexpr FixedMember kCrc24b = make_fixed_member(0x1800063);
inline constexpr FixedMember kCrc24c = make_fixed_member(0x1B2B117);

}  // namespace vek

#endif
