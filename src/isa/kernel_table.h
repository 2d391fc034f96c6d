// The kernels of one instruction-set build, as the front ends call them.
//
// The builds (listed with their resolver in src/core/dispatch.cpp):
//   portable        plain x86-64, no carry-less multiply: every entry is the
//                   bit-serial loop, which gives the same words;
//   baseline        PCLMULQDQ with SSE4.1, for x86-64 processors without the
//                   AVX-512 base; the 512-bit entries run the 128-bit kernels;
//   avx512          AVX-512 F/CD/BW/DQ/VL with PCLMULQDQ, AVX2 and BMI2; the
//                   512-bit entries run the 128-bit kernels;
//   avx512_vpclmul  the avx512 build plus the 512-bit VPCLMULQDQ kernels.
#ifndef VEK_ISA_KERNEL_TABLE_H
#define VEK_ISA_KERNEL_TABLE_H

#include <cstdint>

#include "vekez4.h"

namespace vek {

struct FixedMember;

// CRC of src[0..n-1], n >= 17, with block 0 read from `first` and the last 16
// bytes from `last` (see src/crc_fixed/fold_engine.inc).
using FixedFoldFn = uint32_t (*)(const FixedMember& m, const uint8_t* src, int32_t n, const uint8_t* first,
                                 const uint8_t* last);
// CRC of the n = 1..16 bytes at src with byte 0 ANDed with first_mask and byte
// n-1 with last_mask (both masks apply when n = 1); reads exactly n bytes.
using FixedShortFn = uint32_t (*)(const FixedMember& m, const uint8_t* src, int32_t n, uint8_t first_mask,
                                  uint8_t last_mask);
// The generic kernel contract: reads exactly pSrc[0..len-1], len >= 1, degree
// 8/16/24/32, a record made for the polynomial (or null for built-in
// constants); writes the CRC by one 32-bit store.
using GenericKernelFn = void (*)(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t degree,
                                 const vekCRCOptPoly* pOptPoly, uint32_t* pCRC);

struct KernelTable {
    const char* name;
    FixedFoldFn fixedFold;
    FixedShortFn fixedShort;
    GenericKernelFn fold128;
    GenericKernelFn fold512;
    GenericKernelFn fold18BB7_128;
    GenericKernelFn fold18BB7_512;
};

}  // namespace vek

#endif
