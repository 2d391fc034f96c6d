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
#include "kernels/window_field.h"
#include "vekcore.h"
#include "vekez4.h"

namespace vek {
namespace {

// (0xFF << s) mod 2^8: bits s..7 of byte 0 stay (none for s >= 8).
constexpr uint8_t first_byte_mask(int32_t s) { return static_cast<uint8_t>(0xFFu << (s < 8 ? s : 8)); }
// 2^k - 1 for k = 1..7: bits 0..k-1 of the last byte stay; k = 0 keeps it
// whole, which is 2^8 - 1, the same formula for k - 1 taken mod 8.
constexpr uint8_t last_byte_mask(int32_t k) { return static_cast<uint8_t>((2u << ((k - 1) & 7)) - 1u); }

// What the export keeps across its calls, in one register: the window's n
// bytes (at most 2^28) in bits 0..31, the first and last masks in bits 32..39
// and 40..47, the destination shift min(dstBitOffset, 40) in bits 48..55.
struct Plan {
    uint64_t bits;
    int32_t n() const { return static_cast<int32_t>(bits & 0xFFFFFFFFu); }
    uint8_t first_mask() const { return static_cast<uint8_t>(bits >> 32); }
    uint8_t last_mask() const { return static_cast<uint8_t>(bits >> 40); }
    int shift() const { return static_cast<int>(bits >> 48); }
};

// The field of entry e's width.
inline void write_fixed_field(int e, uint8_t* dst, int32_t shift, uint32_t crc) {
    if (fixed_width(e) == 16)
        write_field<16>(dst, shift, crc);
    else
        write_field<24>(dst, shift, crc);
}

// Two queries of the same answer decide the path: the first, only for
// windows of at least kFoldMinLen bytes, chooses folding; the second chooses
// the single carry-less reduction for windows of up to 16 bytes.  Either way
// the tier's field-writing window kernel, which folds or reduces by the
// window's size, takes the window and writes the field, and the export ends by
// jumping to it.  A longer window is taken by the table-driven loop once
// folding is declined.  Across the queries live only the source, the
// destination and the plan.
inline vekStatus crc_1u(int e, const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst, int32_t dstBitOffset,
                        int32_t bitLen) {
    if (pSrc == nullptr || pDst == nullptr) return vekStatusNullPointer;
    if (bitLen < 1) return vekStatusBadLength;
    if (srcBitOffset < 0 || dstBitOffset < 0) return vekStatusBadBitOffset;
    const int32_t k = bitLen & 7;
    const int32_t n = (bitLen >> 3) + (k != 0 ? 1 : 0);  // at most 2^28
    const Plan plan{uint64_t{static_cast<uint32_t>(n)} | (uint64_t{first_byte_mask(srcBitOffset)} << 32) |
                    (uint64_t{last_byte_mask(k)} << 40) |
                    (uint64_t{static_cast<uint32_t>(dstBitOffset < 40 ? dstBitOffset : 40)} << 48)};
    if (plan.n() < kFoldMinLen || ownGetFeature(vekCpuClmul) == 0) {
        const bool clmul = ownGetFeature(vekCpuClmul) != 0;
        if (!clmul || plan.n() >= kFoldMinLen) {
            write_fixed_field(e, pDst, plan.shift(),
                              table_window(*kEntryTables[e], fixed_width(e), pSrc, plan.n(), plan.first_mask(),
                                           plan.last_mask()));
            return vekStatusOk;
        }
    }
    return published_kernels().window_field[e](pSrc, plan.n(), plan.first_mask(), plan.last_mask(), pDst,
                                               plan.shift());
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
