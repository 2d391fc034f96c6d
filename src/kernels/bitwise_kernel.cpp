#include "kernels/bitwise_kernel.h"

#include "kernels/bitwise.h"
#include "kernels/gf2.h"

namespace vek {

void ownCRCBitwise_8u(const uint8_t* pSrc, int32_t len, uint64_t poly, uint32_t init, uint32_t* pCRC) {
    const uint64_t p = poly & kBitwisePolyMask;
    const int d = gf2::degree_of(p);
    // Starting below x^d keeps the register below x^d after every step: each
    // shift can carry at most into x^d, and the x^d term of p clears it.
    const uint64_t mask = (uint64_t{1} << d) - 1;
    const uint64_t r = bitwise_update(init & mask, pSrc, len > 0 ? static_cast<std::size_t>(len) : 0, p, d);
    *pCRC = static_cast<uint32_t>(r);
}

}  // namespace vek
