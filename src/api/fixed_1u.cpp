// Bit-granular fixed CRCs: argument checks and path choice.
//
// The window covers bit positions srcBitOffset .. bitLen-1 of pSrc (position p
// is bit p % 8 of byte p / 8); the CRC's bit j goes to destination position
// dstBitOffset + j (kernels/kernel_table.h, WindowFieldFn, gives the bytes
// read and written, kernels/window_field.h the masks, the store/OR rule and
// what offsets of 8 or more do).  Every path reads the whole window before it
// writes the field, so pDst may point into the window.
#include "api/fixed.h"
#include "api/query.h"
#include "dispatch/dispatch.h"
#include "kernels/table_kernels.h"
#include "kernels/window_field.h"
#include "vekcore.h"
#include "vekez4.h"

namespace vek {
namespace {

// Entry E's window over its slicing tables: the path without carry-less
// multiply.
template <int E>
uint32_t table_window_of(const uint8_t* p, int32_t n, uint8_t first_mask, uint8_t last_mask) {
    return table_window(*kEntryTables[E], fixed_width(E), p, n, first_mask, last_mask);
}

// That window with its field, out of line: the export reaches it by a jump.
template <int E>
__attribute__((noinline)) vekStatus table_window_field(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst,
                                                       int32_t dstBitOffset, int32_t bitLen) {
    return window_field<&table_window_of<E>, fixed_width(E)>(pSrc, srcBitOffset, pDst, dstBitOffset, bitLen);
}

// Two queries of the same answer decide the path: the first, only for
// windows of at least kFoldMinLen bytes, chooses folding; the second chooses
// the single carry-less reduction for windows of up to 16 bytes.  Either way
// the tier's field-writing window kernel, which folds or reduces by the
// window's size, takes the checked arguments as they came, and the export ends
// by jumping to it.  A longer window is taken by the table-driven loop once
// folding is declined.
template <int E>
inline vekStatus crc_1u(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst, int32_t dstBitOffset,
                        int32_t bitLen) {
    if (pSrc == nullptr || pDst == nullptr) return vekStatusNullPointer;
    if (bitLen < 1) return vekStatusBadLength;
    if (srcBitOffset < 0 || dstBitOffset < 0) return vekStatusBadBitOffset;
    if (__builtin_expect(window_bytes(bitLen) >= kFoldMinLen, 1)) {
        if (__builtin_expect(feature_keeping(vekCpuClmul, pSrc, pDst, srcBitOffset, dstBitOffset, bitLen), 1))
            return published_kernels().window_field[E](pSrc, srcBitOffset, pDst, dstBitOffset, bitLen);
        // Folding declined: the second query is asked as for a short window,
        // and either answer leaves this window to the table-driven loop.
        (void)feature_keeping(vekCpuClmul, pSrc, pDst, srcBitOffset, dstBitOffset, bitLen);
        return table_window_field<E>(pSrc, srcBitOffset, pDst, dstBitOffset, bitLen);
    }
    if (__builtin_expect(!feature_keeping(vekCpuClmul, pSrc, pDst, srcBitOffset, dstBitOffset, bitLen), 0))
        return table_window_field<E>(pSrc, srcBitOffset, pDst, dstBitOffset, bitLen);
    return published_kernels().window_field[E](pSrc, srcBitOffset, pDst, dstBitOffset, bitLen);
}

}  // namespace
}  // namespace vek

extern "C" {

VEK_API vekStatus VEK_CALL veksCRC16_1u(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst,
                                        int32_t dstBitOffset, int32_t bitLen) {
    return vek::crc_1u<vek::kCrc16>(pSrc, srcBitOffset, pDst, dstBitOffset, bitLen);
}
VEK_API vekStatus VEK_CALL veksCRC24a_1u(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst,
                                         int32_t dstBitOffset, int32_t bitLen) {
    return vek::crc_1u<vek::kCrc24a>(pSrc, srcBitOffset, pDst, dstBitOffset, bitLen);
}
VEK_API vekStatus VEK_CALL veksCRC24b_1u(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst,
                                         int32_t dstBitOffset, int32_t bitLen) {
    return vek::crc_1u<vek::kCrc24b>(pSrc, srcBitOffset, pDst, dstBitOffset, bitLen);
}
VEK_API vekStatus VEK_CALL veksCRC24c_1u(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst,
                                         int32_t dstBitOffset, int32_t bitLen) {
    return vek::crc_1u<vek::kCrc24c>(pSrc, srcBitOffset, pDst, dstBitOffset, bitLen);
}

}  // extern "C"
