// The generic bit-serial kernel: the CRC without any precomputed constant.
#ifndef VEK_KERNELS_BITWISE_KERNEL_H
#define VEK_KERNELS_BITWISE_KERNEL_H

#include <cstdint>

namespace vek {

// CRC of pSrc[0..len-1] (len >= 0) for `poly`, whose degree d (8..32) is the
// highest set bit among bits 32..0, starting from `init`; writes the remainder
// (low d bits, zeros above) by one 32-bit store.  Bits of `init` at or above d
// are ignored, so this kernel gives the same word as the folding kernels,
// which shift them out, for every `init`.
void ownCRCBitwise_8u(const uint8_t* pSrc, int32_t len, uint64_t poly, uint32_t init, uint32_t* pCRC);

// The bits of poly the kernel looks at: 32..0.
inline constexpr uint64_t kBitwisePolyMask = 0x1FFFFFFFFull;

}  // namespace vek

#endif
