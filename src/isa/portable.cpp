// Portable build: plain x86-64 without carry-less multiply.  Every entry runs
// the bit-serial loop, which gives exactly the words of the folding kernels, so
// a processor without PCLMULQDQ (or SSE4.1) never meets an instruction it lacks,
// whatever the feature query answers.
#include "isa/portable.h"

#include <algorithm>

#include "common/bitwise.h"
#include "crc_fixed/members.h"
#include "crc_generic/bitwise_kernel.h"

namespace vek::isa_portable {

uint32_t ownCRCFixedFold_8u(const FixedMember& m, const uint8_t* src, int32_t n, const uint8_t* first,
                            const uint8_t* last) {
    // Bytes 0..15 from `first`, then the source up to the last 16 bytes, then
    // `last` from where the first two parts stop (they overlap when n < 32).
    const std::size_t len = static_cast<std::size_t>(n);
    const std::size_t tail_start = std::max<std::size_t>(16, len - 16);
    uint64_t r = bitwise_update(0, first, 16, m.poly, m.width);
    r = bitwise_update(r, src + 16, tail_start - 16, m.poly, m.width);
    r = bitwise_update(r, last + (tail_start - (len - 16)), len - tail_start, m.poly, m.width);
    return static_cast<uint32_t>(r);
}

uint32_t ownCRCFixedShort_8u(const FixedMember& m, const uint8_t* src, int32_t n, uint8_t first_mask,
                             uint8_t last_mask) {
    return static_cast<uint32_t>(
        bitwise_masked(0, src, static_cast<std::size_t>(n), first_mask, last_mask, m.poly, m.width));
}

void ownCRCFold_8u(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t, const vekCRCOptPoly* pOptPoly,
                   uint32_t* pCRC) {
    ownCRCBitwise_8u(pSrc, len, pOptPoly->poly, init, pCRC);
}

void ownCRC18BB7Fold_8u(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t, const vekCRCOptPoly*,
                        uint32_t* pCRC) {
    ownCRCBitwise_8u(pSrc, len, 0x18BB7, init, pCRC);
}

}  // namespace vek::isa_portable
