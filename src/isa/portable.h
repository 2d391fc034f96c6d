#ifndef VEK_ISA_PORTABLE_H
#define VEK_ISA_PORTABLE_H

#include <cstdint>

#include "isa/kernel_table.h"

namespace vek::isa_portable {

uint32_t ownCRCFixedFold_8u(const FixedMember& m, const uint8_t* src, int32_t n, const uint8_t* first,
                            const uint8_t* last);

}  // namespace vek::isa_portable

#endif
