#ifndef VEK_ISA_PORTABLE_H
#define VEK_ISA_PORTABLE_H

#include <cstdint>

#include "isa/kernel_table.h"

namespace vek::isa_portable {

uint32_t ownCRCFixedFold_8u(const FixedMember& m, const uint8_t* src, int32_t n, const uint8_t* first,
                            const uint8_t* last);
uint32_t ownCRCFixedShort_8u(const FixedMember& m, const uint8_t* src, int32_t n, uint8_t first_mask,
                             uint8_t last_mask);

// The generic kernel contract on the bit-serial kernel: the polynomial comes
// from the record (or is 0x18BB7 for the built-in kernel), the constants are
// not needed.
void ownCRCFold_8u(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t degree, const vekCRCOptPoly* pOptPoly,
                   uint32_t* pCRC);
void ownCRC18BB7Fold_8u(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t degree,
                        const vekCRCOptPoly* pOptPoly, uint32_t* pCRC);

}  // namespace vek::isa_portable

#endif
