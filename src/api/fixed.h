// The four fixed-polynomial CRCs as their front ends see them.
#ifndef VEK_API_FIXED_H
#define VEK_API_FIXED_H

#include <cstdint>

#include "kernels/records.h"
#include "kernels/table_crc.h"

namespace vek {

struct FixedCrc {
    const vekCRCOptPoly& rec;         // the built-in record the folding kernels use
    const BuiltinCrcTables& tables;   // the table-driven loop's
    int32_t width;                    // 16 or 24
};

// x^16 + x^12 + x^5 + x + 1 (note the x term: not the CCITT 0x11021).
inline constexpr FixedCrc kCrc16{kCrc16Record, kCrcTables11023, 16};
// gCRC24A, gCRC24B, gCRC24C of 3GPP TS 38.212.
inline constexpr FixedCrc kCrc24a{kCrc24aRecord, kCrcTables1864CFB, 24};
inline constexpr FixedCrc kCrc24b{kCrc24bRecord, kCrcTables1800063, 24};
inline constexpr FixedCrc kCrc24c{kCrc24cRecord, kCrcTables1B2B117, 24};

// Messages from this length fold with carry-less multiplies (after asking the
// feature query); shorter ones, and every message when the answer is no, run
// the table-driven loop, which up to 16 bytes costs less than the query and
// the folding setup.
inline constexpr int32_t kFoldMinLen = 17;

}  // namespace vek

#endif
