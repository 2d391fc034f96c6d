// Which kernels the companion runs: per tier of src/dispatch/tiers.h, the
// folding kernels it may call, chosen once per process by the probe and
// published atomically, as the module chooses its own.
//
// Two carry-less families:
//   msb32   refin = false, w <= 32: the module's record kernel (the tier's
//           KernelTable::crc) with the record's `opt`, vekez4's folding
//           record of P.  Its left-aligned arithmetic (P' = P * x^(32 - w))
//           holds for every w from 1 to 32, not only 8, 16, 24 and 32.
//   fold64  every other model (refin = true, or w = 33..64): a kernel of the
//           signature Fold64Fn per bit order, reading the record's fold[] and
//           barrett[] constants.  No tier has one yet (make_any_kernels in
//           dispatch.cpp leaves both null); until then such models take the
//           table path on every tier.
#ifndef VEK_ANY_DISPATCH_H
#define VEK_ANY_DISPATCH_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "dispatch/tiers.h"
#include "kernels/kernel_table.h"
#include "vekany.h"

namespace vek::any {

// The folding kernel of the 64-bit frame, one per bit order: the register
// (model.h's convention: right-aligned, in the model's input bit order) after
// p[0..n-1], n >= 17, from reg, for a model of `width` bits whose constants
// are k[0..19] = vekaModel::fold[0..17], barrett[0..1] (contiguous in the
// record); reads exactly those bytes.  It needs no other field of the record,
// so the folding body need not know the companion's types.
using Fold64Fn = uint64_t (*)(const uint8_t* p, int64_t n, uint64_t reg, int32_t width, const uint64_t* k);

struct AnyKernels {
    const KernelTable* base;  // the module's kernels of the same tier
    bool msb32;               // base->crc folds (the portable tier's is bit-serial)
    Fold64Fn fold64_msb;      // refin = false, w = 33..64; null: none on this tier
    Fold64Fn fold64_refl;     // refin = true, any width; null: none on this tier
};

extern std::atomic<const AnyKernels*> g_any_kernels;
const AnyKernels& resolve_any_kernels();

inline const AnyKernels& any_kernels() {
    const AnyKernels* t = g_any_kernels.load(std::memory_order_acquire);
    return t != nullptr ? *t : resolve_any_kernels();
}

// The name of the tier any_kernels() serves.
const char* any_tier_name();

// Tests only: make any_kernels() serve tier i; false, with nothing changed,
// when this processor cannot run it.  Not exported.
bool any_force_tier_for_testing(std::size_t i);
void any_reset_tier_for_testing();

}  // namespace vek::any

#endif
