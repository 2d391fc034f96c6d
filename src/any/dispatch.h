// Which kernels the companion runs: per tier of src/dispatch/tiers.h, the
// folding kernels it may call, chosen once per process by the probe and
// published atomically, as the module chooses its own.
//
// The carry-less kernels of a tier are its kFold64 (fold.h's
// make_fold64_table): the 64-bit frame's, one per bit order, reading the
// record's fold[] and barrett[] constants, and one for the MSB-first models
// of up to 32 bits; each also as a one-shot CRC that finishes and stores
// itself, where a one-shot entry ends by a tail jump.  That one is the 64-bit frame's too on every tier but
// vpclmul_avx512 (on Zen 5's 512-bit tier the frame's four accumulators from
// the message's start run those models 10-30 % faster at 256 B-4 KiB than
// the module's end-aligned windows, and as fast on the narrower tiers); the
// Intel tier keeps the module's windows with the record's `opt` (see its
// unit).  The portable tier has none, so there every model takes the table
// path.
#ifndef VEK_ANY_DISPATCH_H
#define VEK_ANY_DISPATCH_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "any/model.h"
#include "dispatch/tiers.h"
#include "kernels/kernel_table.h"
#include "vekany.h"

namespace vek::any {

// The folding kernel of the 64-bit frame (kernel_table.h): its k[0..19] are
// vekaModel::fold[0..17], barrett[0..1], contiguous in the record.
using vek::Fold64Fn;
using vek::PackBitsFn;

// A one-shot CRC (start, run, finish, one store), a streaming update (the
// register at *out run over the bytes) and a run from a register, each for
// one path code of model.h.  The one-shot entry checks the record itself
// (vekStatusBadWidth, nothing written, for one that is not usable for its
// path: model.h); the others are given a usable one.
using CrcEntry = vekStatus (*)(const uint8_t* p, int64_t n, const vekaModel& m, uint64_t* out);
using RunEntry = uint64_t (*)(const vekaModel& m, uint64_t reg, const uint8_t* p, int64_t n);

struct AnyKernels {
    const Fold64Table* fold64; // refl: refin = true; msb: refin = false, w > 32;
                               // msb32: refin = false, w <= 32; null on the
                               // portable tier
    PackBitsFn pack_bits;      // one-bit-per-byte rows to bytes
    CrcEntry crc[kPathCount];  // by vekaModel::path (run.h)
    CrcEntry update[kPathCount];
    RunEntry run[kPathCount];
};

// The process's choice, published atomically.  Until the first call it is
// kFirstCall, whose entries choose the tier and go on to its own, so an
// export reads one pointer and jumps, with no test and no frame of its own.
extern std::atomic<const AnyKernels*> g_any_kernels;
extern const AnyKernels kFirstCall;
const AnyKernels& resolve_any_kernels();

// The entries to call: a tier's, or kFirstCall's before the choice.
inline const AnyKernels& any_entries() { return *g_any_kernels.load(std::memory_order_acquire); }

// The tier's kernels themselves (the choice made if it is not yet).
inline const AnyKernels& any_kernels() {
    const AnyKernels* t = g_any_kernels.load(std::memory_order_acquire);
    return t != &kFirstCall ? *t : resolve_any_kernels();
}

// The name of the tier any_kernels() serves.
const char* any_tier_name();

// Tests only: make any_kernels() serve tier i; false, with nothing changed,
// when this processor cannot run it.  Not exported.
bool any_force_tier_for_testing(std::size_t i);
void any_reset_tier_for_testing();
// Tests only: make any_kernels() serve *k (a tier's runners built over
// kernels that record their calls, to see which path a call takes).
void any_use_kernels_for_testing(const AnyKernels* k);

}  // namespace vek::any

#endif
