// Byte-aligned fixed CRCs: argument checks and path choice.
#include "api/fixed.h"
#include "api/query.h"
#include "dispatch/dispatch.h"
#include "kernels/table_kernels.h"
#include "vekcore.h"
#include "vekez4.h"

namespace vek {
namespace {

// Index e selects the folding kernel, the slicing tables and the width together, so both paths
// compute the same CRC; the kernel's second argument, 0, is the initial value.
inline vekStatus crc_8u(int e, const uint8_t* pSrc, int32_t len, uint32_t* pCRC) {
    if (pSrc == nullptr || pCRC == nullptr) return vekStatusNullPointer;
    // An empty message is an error, not a CRC of 0, and *pCRC stays unwritten.
    if (len < 1) return vekStatusBadLength;
    if (len >= kFoldMinLen) {
        // Only pSrc, pCRC and len are kept across the query; e needs no slot, as each export
        // passes a constant.
        if (__builtin_expect(feature_keeping(vekCpuClmul, pSrc, pCRC, len), 1))
            return published_kernels().builtin[e](pSrc, 0, len, fixed_width(e), nullptr, pCRC);
        return table_crc(*kEntryTables[e], fixed_width(e), pSrc, len, 0, pCRC);
    }
    // A message of 1 to 16 bytes lands here with no query made; 17 is the first length that asks.
    return table_crc(*kEntryTables[e], fixed_width(e), pSrc, len, 0, pCRC);
}

}  // namespace
}  // namespace vek

extern "C" {

VEK_API vekStatus VEK_CALL veksCRC16_8u(const uint8_t* pSrc, int32_t len, uint32_t* pCRC) {
    return vek::crc_8u(vek::kCrc16, pSrc, len, pCRC);
}
VEK_API vekStatus VEK_CALL veksCRC24a_8u(const uint8_t* pSrc, int32_t len, uint32_t* pCRC) {
    return vek::crc_8u(vek::kCrc24a, pSrc, len, pCRC);
}
VEK_API vekStatus VEK_CALL veksCRC24b_8u(const uint8_t* pSrc, int32_t len, uint32_t* pCRC) {
    return vek::crc_8u(vek::kCrc24b, pSrc, len, pCRC);
}
VEK_API vekStatus VEK_CALL veksCRC24c_8u(const uint8_t* pSrc, int32_t len, uint32_t* pCRC) {
    return vek::crc_8u(vek::kCrc24c, pSrc, len, pCRC);
}

}  // extern "C"
