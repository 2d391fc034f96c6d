// The constant record of one polynomial and the library's built-in records.
#ifndef VEK_KERNELS_RECORDS_H
#define VEK_KERNELS_RECORDS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "kernels/builtins.h"
#include "kernels/gf2.h"
#include "vekez4.h"

namespace vek {

// The record's constants: k[i] = x^(e_i) mod P', i.e. the d-bit remainder
// x^(e_i - 32 + d) mod P moved up by 32 - d.  A kernel uses k[i] as the upper
// half of a 64-bit lane, where it stands for x^(e_i + 32): a block H * x^64 + L
// moves forward by D bits as L * x^D + H * x^(D + 64), so the pair with
// e = D - 32 and e = D + 32 folds by D.
//
//   index     e_i            use
//   0         64             with mu, floor(x^96 / P') for the final Barrett
//                            step; no fold multiplies by it
//   1, 2      96, 160        fold by 128 bits: the 16-byte loop, the partial
//                            last block, a lane merged onto the next; k[1]
//                            alone is the first step of the final reduction
//   2m-1, 2m  128m -/+ 32    fold by 128 m bits, m = 2..7 (k[3] .. k[14]):
//                            lanes merged over m blocks, the loops whose pass
//                            is m blocks
//   15, 16    992, 1056      fold by 1024 bits (128 bytes): the main loop of
//                            eight 16-byte or four 32-byte accumulators
//   17, 18    2016, 2080     fold by 2048 bits (256 bytes): the main loop of
//                            four 64-byte accumulators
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

// The records of a list of built-in polynomials, in its order.  One constant
// evaluation per entry (a variable each), so no evaluation grows with the list.
template <const auto& List, std::size_t I>
inline constexpr vekCRCOptPoly kBuiltinRecord = make_opt_poly(List[I].poly);

template <const auto& List, std::size_t... I>
constexpr std::array<vekCRCOptPoly, sizeof...(I)> records_of(std::index_sequence<I...>) {
    return {{kBuiltinRecord<List, I>...}};
}

// The module's built-in records (entry 2, T10-DIF, is served by kernels with
// its constants built in and is never handed to a kernel).
inline constexpr std::array<vekCRCOptPoly, kBuiltinCount> crcOptPolyTable =
    records_of<kModuleBuiltins>(std::make_index_sequence<kBuiltinCount>{});

}  // namespace vek

#endif
