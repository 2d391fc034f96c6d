// The table-driven loops as whole kernels, out of line: the front ends' paths
// without carry-less multiply (and under 17 bytes), and the portable tier.
// Plain x86-64 code.
#ifndef VEK_KERNELS_TABLE_KERNELS_H
#define VEK_KERNELS_TABLE_KERNELS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "kernels/builtins.h"
#include "kernels/table_crc.h"
#include "vekez4.h"

namespace vek {

// The slicing tables of entry I of a list of built-in polynomials, one
// constant evaluation each.
template <const auto& List, std::size_t I>
inline constexpr BuiltinCrcTables kBuiltinTables = make_crc_tables<kBuiltinSlices>(List[I].poly);

template <const auto& List, std::size_t... I>
constexpr std::array<const BuiltinCrcTables*, sizeof...(I)> tables_of(std::index_sequence<I...>) {
    return {{&kBuiltinTables<List, I>...}};
}

// The module's: entry i's tables at kEntryTables[i].
inline constexpr std::array<const BuiltinCrcTables*, kBuiltinCount> kEntryTables =
    tables_of<kModuleBuiltins>(std::make_index_sequence<kBuiltinCount>{});

// The generic kernel contract over the tables of a polynomial of degree d:
// the CRC of p[0..n-1] (n >= 1) from init (bits at and above d ignored),
// written by one 32-bit store.  Always vekStatusOk.
vekStatus table_crc(const BuiltinCrcTables& t, int32_t degree, const uint8_t* p, int32_t n, uint32_t init,
                    uint32_t* pCRC);

// The window kernel contract (kernel_table.h) over the tables.
uint32_t table_window(const BuiltinCrcTables& t, int32_t degree, const uint8_t* p, int32_t n, uint8_t first_mask,
                      uint8_t last_mask);

}  // namespace vek

#endif
