// The four fixed-polynomial CRCs as their front ends see them.
#ifndef VEK_API_FIXED_H
#define VEK_API_FIXED_H

#include <cstdint>

#include "kernels/builtins.h"

namespace vek {

// Each fixed CRC is one entry of the built-in list: the index of its folding
// and window kernels, its slicing tables and its width.
inline constexpr int kCrc16 = fixed_entry(FixedCrc::crc16);
inline constexpr int kCrc24a = fixed_entry(FixedCrc::crc24a);
inline constexpr int kCrc24b = fixed_entry(FixedCrc::crc24b);
inline constexpr int kCrc24c = fixed_entry(FixedCrc::crc24c);
static_assert(kCrc16 >= 0 && kCrc24a >= 0 && kCrc24b >= 0 && kCrc24c >= 0, "every fixed CRC is listed");

constexpr int32_t fixed_width(int entry) { return kModuleBuiltins[entry].width; }

// Byte messages from this length fold with carry-less multiplies after asking
// the feature query; shorter ones run the table-driven loop without asking,
// which up to 16 bytes costs less than the query and the folding setup.  Bit
// windows from this length fold on a yes as well; shorter windows ask too, and
// a yes takes the one carry-less reduction of up to 16 bytes.  On a no both
// run the table-driven loop.
inline constexpr int32_t kFoldMinLen = 17;

}  // namespace vek

#endif
