// Folding constants over GF(2), computed bit by bit at compile time.
//
// Every folding path works left-aligned: a polynomial P of degree d is moved
// up to P' = P * x^(32-d), so one 32-bit reduction serves every width.  Each
// constant is a remainder modulo P' (the d-bit remainder modulo P shifted up
// by 32 - d), and the Barrett constant is floor(x^64 / P').  The run-time
// record generator and every built-in table use these same functions.
#ifndef VEK_KERNELS_GF2_H
#define VEK_KERNELS_GF2_H

#include <cstdint>

namespace vek::gf2 {

// A polynomial's degree: the index of its highest set bit, -1 for zero.  The
// one definition, for the front ends, the records, the tables and the tool;
// one bit scan, so the generic front end can take it on every call.
constexpr int degree_of(uint64_t p) { return p == 0 ? -1 : 63 - __builtin_clzll(p); }

constexpr bool valid_degree(int d) { return d == 8 || d == 16 || d == 24 || d == 32; }

// P' without its x^32 term, for a polynomial of degree 8, 16, 24 or 32.
constexpr uint32_t pprime_low(uint64_t poly) {
    return static_cast<uint32_t>(poly << (32 - degree_of(poly)));
}

// x^e mod P': a 32-bit register starts at 1 and is multiplied by x e times,
// reducing by P' whenever x^32 is shifted out.
constexpr uint32_t xpow_mod(uint32_t e, uint32_t plo) {
    uint32_t r = 1;
    for (uint32_t i = 0; i < e; ++i) {
        const bool carry = (r >> 31) != 0;
        r <<= 1;
        if (carry) r ^= plo;
    }
    return r;
}

// r * x^e mod P' for a 32-bit remainder r.
constexpr uint32_t mulx_mod(uint32_t r, uint32_t e, uint32_t plo) {
    for (uint32_t i = 0; i < e; ++i) {
        const bool carry = (r >> 31) != 0;
        r <<= 1;
        if (carry) r ^= plo;
    }
    return r;
}

// floor(x^64 / P') by long division from the top: bit 32 of the quotient is 1,
// and the remainder register starts at x^64 - x^32 * P' = Plo * x^32.
constexpr uint64_t barrett_mu(uint32_t plo) {
    uint64_t mu = 1ULL << 32;
    uint32_t r = plo;
    for (int i = 31; i >= 0; --i) {
        const bool q = (r >> 31) != 0;
        if (q) mu |= 1ULL << i;
        r <<= 1;
        if (q) r ^= plo;
    }
    return mu;
}

// floor(x^96 / P') without its x^64 term (which every quotient of this kind
// has): the same long division, 64 quotient bits below the leading one.  The
// final reduction's Barrett step divides a 96-bit value with it.
constexpr uint64_t barrett_mu96_low(uint32_t plo) {
    uint64_t mu = 0;
    uint32_t r = plo;
    for (int i = 63; i >= 0; --i) {
        const bool q = (r >> 31) != 0;
        if (q) mu |= 1ULL << i;
        r <<= 1;
        if (q) r ^= plo;
    }
    return mu;
}

}  // namespace vek::gf2

#endif
