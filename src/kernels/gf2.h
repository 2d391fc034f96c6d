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

// x^e mod P' for a P' of degree 8 * sizeof(T) given without its leading
// term (plo): a register of T starts at 1 and is multiplied by x e times,
// reducing by P' whenever the leading term is shifted out.  T = uint32_t is
// the module's left-aligned frame, uint64_t the companion's 64-bit one.
template <class T>
constexpr T xpow_mod_in(uint32_t e, T plo) {
    T r = 1;
    for (uint32_t i = 0; i < e; ++i) {
        const bool carry = (r >> (8 * sizeof(T) - 1)) != 0;
        r = static_cast<T>(r << 1);
        if (carry) r ^= plo;
    }
    return r;
}

constexpr uint32_t xpow_mod(uint32_t e, uint32_t plo) { return xpow_mod_in<uint32_t>(e, plo); }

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

// floor(x^(64 + d) / P') without its x^64 term (which every quotient of this
// kind has), d = 8 * sizeof(T) the degree of P' = x^d + plo: long division
// from the top, 64 quotient bits below the leading one, the remainder
// register starting at plo.  For T = uint32_t it is floor(x^96 / P'), which
// the final reduction's Barrett step divides a 96-bit value with; for
// uint64_t floor(x^128 / G) of the companion's 64-bit frame.
template <class T>
constexpr uint64_t quotient_low64(T plo) {
    uint64_t mu = 0;
    T r = plo;
    for (int i = 63; i >= 0; --i) {
        const bool q = (r >> (8 * sizeof(T) - 1)) != 0;
        if (q) mu |= 1ULL << i;
        r = static_cast<T>(r << 1);
        if (q) r ^= plo;
    }
    return mu;
}

constexpr uint64_t barrett_mu96_low(uint32_t plo) { return quotient_low64<uint32_t>(plo); }

}  // namespace vek::gf2

#endif
