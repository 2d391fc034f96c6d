// Bit-granular fixed CRCs: argument checks, the source window, path choice and
// the write of the CRC at a destination bit offset.
//
// The window covers bit positions srcBitOffset .. bitLen-1 of pSrc (position p
// is bit p % 8 of byte p / 8).  Exactly the n = ceil(bitLen / 8) bytes
// pSrc[0..n-1] are read; in them, byte 0 is ANDed with (0xFF << srcBitOffset)
// mod 2^8 and, when k = bitLen % 8 is not 0, byte n-1 with 2^k - 1.  The masks
// act on copies: the source is only read, so it may lie in read-only memory.
//
// The CRC's bit j goes to destination position dstBitOffset + j: with
// W = (CRC << dstBitOffset) mod 2^32, destination bytes covered entirely are
// stored and the partly covered first and last bytes are ORed with W's bytes;
// no other byte is read or written.  The CRC is complete before the first
// destination byte is written, so pDst may point into the window.
//
// Offsets of 8 or more name no position of the first byte.  They are accepted,
// and the shifts are taken as exact multiplication by 2^offset, truncated to
// the width of the mask or of W, for every count (no shift is ever evaluated
// with a count beyond its type): a srcBitOffset of 8 or more clears all of
// byte 0, and a dstBitOffset of 32 or more makes W = 0, which the store/OR rule
// writes as it writes any W (stored bytes become 0, ORed bytes keep their
// value).  The bytes touched stay those of the window and of the field.
#include "api/fixed.h"
#include "dispatch/dispatch.h"
#include "kernels/table_kernels.h"
#include "vekcore.h"
#include "vekez4.h"

namespace vek {
namespace {

// (0xFF << s) mod 2^8: bits s..7 of byte 0 stay.
constexpr uint8_t first_byte_mask(int32_t s) { return s >= 8 ? 0 : static_cast<uint8_t>(0xFFu << s); }
// 2^k - 1 for k = 1..7: bits 0..k-1 of the last byte stay; k = 0 keeps it whole.
constexpr uint8_t last_byte_mask(int32_t k) { return k == 0 ? 0xFF : static_cast<uint8_t>((1u << k) - 1u); }

// The CRC of the window bytes.  Two queries of the same answer decide the
// path: the first, only for windows of at least kFoldMinLen bytes, chooses
// folding; the second chooses the single carry-less reduction for windows of
// up to 16 bytes.  A longer window is taken by the table-driven loop once
// folding is declined.  The window kernel takes both sizes.
inline uint32_t window_crc(int e, const uint8_t* src, int32_t n, uint8_t first_mask, uint8_t last_mask) {
    if (n >= kFoldMinLen && ownGetFeature(vekCpuClmul) != 0)
        return kernels().window[e](src, n, first_mask, last_mask);
    const bool clmul = ownGetFeature(vekCpuClmul) != 0;
    if (clmul && n < kFoldMinLen)
        return kernels().window[e](src, n, first_mask, last_mask);
    return table_window(*kEntryTables[e], fixed_width(e), src, n, first_mask, last_mask);
}

// Writes the CRC of width w at bit offset `offset`: byte 0 ORed unless the
// offset is 0, then the whole bytes stored, then the byte after them ORed.
void write_field(uint8_t* dst, int w, int32_t offset, uint32_t crc) {
    const uint32_t word = offset >= 32 ? 0 : crc << offset;
    const int whole = w / 8;
    auto byte = [word](int i) { return static_cast<uint8_t>(word >> (8 * i)); };
    if (offset == 0) {
        for (int i = 0; i < whole; ++i) dst[i] = byte(i);
        return;
    }
    dst[0] = static_cast<uint8_t>(dst[0] | byte(0));
    for (int i = 1; i < whole; ++i) dst[i] = byte(i);
    dst[whole] = static_cast<uint8_t>(dst[whole] | byte(whole));
}

inline vekStatus crc_1u(int e, const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst,
                 int32_t dstBitOffset, int32_t bitLen) {
    if (pSrc == nullptr || pDst == nullptr) return vekStatusNullPointer;
    if (bitLen < 1) return vekStatusBadLength;
    if (srcBitOffset < 0 || dstBitOffset < 0) return vekStatusBadBitOffset;
    const int32_t k = bitLen & 7;
    const int32_t n = (bitLen >> 3) + (k != 0 ? 1 : 0);  // at most 2^28
    const uint32_t crc = window_crc(e, pSrc, n, first_byte_mask(srcBitOffset), last_byte_mask(k));
    write_field(pDst, fixed_width(e), dstBitOffset, crc);
    return vekStatusOk;
}

}  // namespace
}  // namespace vek

extern "C" {

VEK_API vekStatus VEK_CALL veksCRC16_1u(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst,
                                        int32_t dstBitOffset, int32_t bitLen) {
    return vek::crc_1u(vek::kCrc16, pSrc, srcBitOffset, pDst, dstBitOffset, bitLen);
}
VEK_API vekStatus VEK_CALL veksCRC24a_1u(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst,
                                         int32_t dstBitOffset, int32_t bitLen) {
    return vek::crc_1u(vek::kCrc24a, pSrc, srcBitOffset, pDst, dstBitOffset, bitLen);
}
VEK_API vekStatus VEK_CALL veksCRC24b_1u(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst,
                                         int32_t dstBitOffset, int32_t bitLen) {
    return vek::crc_1u(vek::kCrc24b, pSrc, srcBitOffset, pDst, dstBitOffset, bitLen);
}
VEK_API vekStatus VEK_CALL veksCRC24c_1u(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst,
                                         int32_t dstBitOffset, int32_t bitLen) {
    return vek::crc_1u(vek::kCrc24c, pSrc, srcBitOffset, pDst, dstBitOffset, bitLen);
}

}  // extern "C"
