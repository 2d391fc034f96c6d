// The kernels of one instruction-set tier, as the front ends call them.  Each
// tier unit (src/kernels/tier_*.cpp) defines one such table; the list of tiers
// is src/dispatch/tiers.h.
#ifndef VEK_KERNELS_KERNEL_TABLE_H
#define VEK_KERNELS_KERNEL_TABLE_H

#include <cstdint>

#include "vekez4.h"

namespace vek {

// The generic kernel contract: reads exactly pSrc[0..len-1], len >= 1, degree
// 8/16/24/32, a record made for the polynomial (ignored by the kernels with
// built-in constants); writes the CRC of (init * x^(8 len) + M * x^d) mod P by
// one 32-bit store, init's bits at and above the degree ignored.  Always
// returns vekStatusOk, so an export can end by jumping to the kernel.
using CrcFn = vekStatus (*)(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t degree,
                            const vekCRCOptPoly* pOptPoly, uint32_t* pCRC);

// CRC (register preset to zero) of the n >= 1 bytes at p with byte 0 ANDed
// with first_mask and byte n-1 with last_mask (both when n = 1); reads exactly
// p[0..n-1] and never writes them.  Byte 0 is read only by the first load,
// byte n-1 only by the last.
using WindowFn = uint32_t (*)(const uint8_t* p, int32_t n, int32_t degree, const vekCRCOptPoly& rec,
                              uint8_t first_mask, uint8_t last_mask);

struct KernelTable {
    CrcFn crc;              // the tier's widest engine: fixed CRCs, and the generic CRC on a "yes" for VPCLMULQDQ
    CrcFn crc_narrow;       // the generic CRC on a "no" for VPCLMULQDQ
    CrcFn crc18BB7;         // 0x18BB7 with built-in constants, as crc
    CrcFn crc18BB7_narrow;  // 0x18BB7 with built-in constants, as crc_narrow
    WindowFn window;        // bit-window bytes, any n
};

}  // namespace vek

#endif
