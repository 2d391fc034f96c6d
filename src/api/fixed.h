// The four fixed-polynomial CRCs as their front ends see them.
#ifndef VEK_API_FIXED_H
#define VEK_API_FIXED_H

#include <cstdint>

#include "kernels/kernel_table.h"
#include "kernels/records.h"
#include "kernels/table_crc.h"

namespace vek {

struct FixedCrc {
    int entry;                       // of crcOptPolyTable: the folding kernels' constants
    int member;                      // index of the window kernel
    const BuiltinCrcTables& tables;  // the table-driven loop's
    int32_t width;                   // 16 or 24
};

// x^16 + x^12 + x^5 + x + 1 (note the x term: not the CCITT 0x11021).
inline constexpr FixedCrc kCrc16{kFixedEntries[0], 0, kCrcTables11023, 16};
// gCRC24A, gCRC24B, gCRC24C of 3GPP TS 38.212.
inline constexpr FixedCrc kCrc24a{kFixedEntries[1], 1, kCrcTables1864CFB, 24};
inline constexpr FixedCrc kCrc24b{kFixedEntries[2], 2, kCrcTables1800063, 24};
inline constexpr FixedCrc kCrc24c{kFixedEntries[3], 3, kCrcTables1B2B117, 24};
static_assert(crcOptPolyTable[kFixedEntries[0]].poly == 0x11023 && crcOptPolyTable[kFixedEntries[1]].poly == 0x1864CFB &&
                  crcOptPolyTable[kFixedEntries[2]].poly == 0x1800063 &&
                  crcOptPolyTable[kFixedEntries[3]].poly == 0x1B2B117,
              "the fixed CRCs' entries");

// Messages from this length fold with carry-less multiplies (after asking the
// feature query); shorter ones, and every message when the answer is no, run
// the table-driven loop, which up to 16 bytes costs less than the query and
// the folding setup.
inline constexpr int32_t kFoldMinLen = 17;

}  // namespace vek

#endif
