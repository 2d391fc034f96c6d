// Batches of rows: where row i lies, and the CRCs of rows of one-bit-per-byte
// values.
#ifndef VEK_ANY_BITROWS_H
#define VEK_ANY_BITROWS_H

#include <cstdint>

#include "vekany.h"

namespace vek::any {

// Message i of a batch: pBase + i * stride, in address arithmetic that cannot
// overflow a signed type.
inline const uint8_t* batch_message(const uint8_t* base, int64_t stride, int32_t i) {
    return reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(base) +
                                            static_cast<uintptr_t>(static_cast<uint64_t>(i) *
                                                                   static_cast<uint64_t>(stride)));
}

// out[i] = the model's CRC of row i (base + i * stride, n bytes of 0 or 1, the
// first the first bit of the message), for i = 0..count-1, in order.  False at
// the first row holding a byte other than 0 or 1: rows before it keep their
// CRCs, its own and later entries of out are not written.
bool bit_rows(const vekaModel& m, const uint8_t* base, int64_t stride, int64_t n, int32_t count, uint64_t* out);

// Row i copied to dst + i * dst_stride and followed there by the width bits
// of its CRC, one per byte, in the model's output order (refout = 0: the most
// significant first).  False at the first row holding a byte other than 0 or
// 1: rows before it written in full, its own destination partly, the later
// ones not at all.
bool attach_bit_rows(const vekaModel& m, const uint8_t* base, int64_t stride, int64_t n, int32_t count, uint8_t* dst,
                     int64_t dst_stride);

}  // namespace vek::any

#endif
