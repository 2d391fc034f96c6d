// The built-in polynomials: the one list behind the constant records of
// crcOptPolyTable, the polynomials the generic CRC recognises, the slicing
// tables, every tier's kernels with built-in constants and the fixed CRCs.
// Each of those is made from the list through an index sequence, so a
// polynomial listed is a polynomial served (and tested) everywhere.
//
// The module's seven are a contract: their order is that of crcOptPolyTable,
// and any other polynomial reaches veksCRC_8u's record or bit-serial route
// (status 53).  A library that builds more kernels on the same bodies keeps
// its polynomials in a list of its own of the same type, one line each, and
// instantiates the same templates with it (records_of, tables_of,
// make_table): nothing the module is made of reads that list.
#ifndef VEK_KERNELS_BUILTINS_H
#define VEK_KERNELS_BUILTINS_H

#include <cstddef>
#include <cstdint>

#include "kernels/gf2.h"

namespace vek {

// The fixed CRCs: each has a byte export and a bit-window export.
enum class FixedCrc : int8_t { none, crc16, crc24a, crc24b, crc24c };

struct BuiltinPoly {
    uint64_t poly;    // with its x^width term: bit i is the coefficient of x^i
    int32_t width;    // its degree: 8, 16, 24 or 32
    FixedCrc fixed;   // the fixed CRC with this polynomial, if any
};

inline constexpr BuiltinPoly kModuleBuiltins[] = {
    {0x11023, 16, FixedCrc::crc16},       // x^16 + x^12 + x^5 + x + 1 (not CCITT's 0x11021)
    {0x11021, 16, FixedCrc::none},        // CRC-16-CCITT
    {0x18BB7, 16, FixedCrc::none},        // CRC-16 of T10 DIF
    {0x1864CFB, 24, FixedCrc::crc24a},    // gCRC24A of 3GPP TS 38.212
    {0x1800063, 24, FixedCrc::crc24b},    // gCRC24B
    {0x1B2B117, 24, FixedCrc::crc24c},    // gCRC24C
    {0x104C11DB7, 32, FixedCrc::none},    // CRC-32 of IEEE 802.3
};
inline constexpr int kBuiltinCount = static_cast<int>(sizeof(kModuleBuiltins) / sizeof(kModuleBuiltins[0]));

// The index of poly in the module's list, or -1: the polynomials the generic
// CRC has constants for.
constexpr int builtin_entry(uint64_t poly) {
    for (int i = 0; i < kBuiltinCount; ++i)
        if (kModuleBuiltins[i].poly == poly) return i;
    return -1;
}

// The entry of the fixed CRC f: its one index into every per-entry table.
constexpr int fixed_entry(FixedCrc f) {
    for (int i = 0; i < kBuiltinCount; ++i)
        if (kModuleBuiltins[i].fixed == f) return i;
    return -1;
}

namespace builtins_detail {

// The width is the polynomial's degree, and each fixed CRC is listed once.
template <std::size_t N>
constexpr bool well_formed(const BuiltinPoly (&list)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        const uint64_t p = list[i].poly;
        const int32_t w = list[i].width;
        if (!gf2::valid_degree(w) || gf2::degree_of(p) != w) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (list[j].poly == p || (list[i].fixed != FixedCrc::none && list[j].fixed == list[i].fixed))
                return false;
    }
    return true;
}

}  // namespace builtins_detail

static_assert(builtins_detail::well_formed(kModuleBuiltins), "every width a degree, every entry once");
static_assert(kBuiltinCount == 7 && fixed_entry(FixedCrc::crc16) == 0 && fixed_entry(FixedCrc::crc24a) == 3 &&
                  fixed_entry(FixedCrc::crc24b) == 4 && fixed_entry(FixedCrc::crc24c) == 5,
              "the seven entries of crcOptPolyTable, in their order");

}  // namespace vek

#endif
