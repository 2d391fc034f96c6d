// Which tier's kernels this process runs: chosen by the module's own probe on
// the first call and published atomically; afterwards one load per call.
// Until then the published table is kFirstCall, whose every slot resolves the
// tier and runs the same slot of its table, so a front end calls through
// whatever it loads and never tests for an unresolved tier.
#ifndef VEK_DISPATCH_DISPATCH_H
#define VEK_DISPATCH_DISPATCH_H

#include <atomic>
#include <cstddef>

#include "dispatch/tiers.h"
#include "kernels/kernel_table.h"

namespace vek {

// Inside one image: the objects are built with hidden visibility, and saying
// so at the declaration lets every load of the published table address it
// directly instead of through the GOT.
#if defined(_WIN32)
#  define VEK_INTERNAL
#else
#  define VEK_INTERNAL __attribute__((visibility("hidden")))
#endif

// The published table; kFirstCall until the first call resolves it.
extern VEK_INTERNAL std::atomic<const KernelTable*> g_kernels;
extern VEK_INTERNAL const KernelTable kFirstCall;

// The first call's slow path: probes, publishes and returns the table.
const KernelTable& resolve_kernels();

// What the front ends call through: the tier's table, or kFirstCall.
inline const KernelTable& published_kernels() { return *g_kernels.load(std::memory_order_acquire); }

// The tier's table itself, resolved if need be.
inline const KernelTable& kernels() {
    const KernelTable* t = g_kernels.load(std::memory_order_acquire);
    return t != &kFirstCall ? *t : resolve_kernels();
}

// The name of the tier whose table kernels() returns.
const char* active_tier_name();

// This processor's features, as the tiers count them.
uint32_t host_features();

// Tests only: make kernels() return tier i's table; false, with nothing
// changed, when this processor cannot run it.  Not exported.
bool force_tier_for_testing(std::size_t i);
// Tests only: make kernels() return a table of the test's own (one that
// records which slot each call runs); undone by reset_tier_for_testing().
void install_table_for_testing(const KernelTable& t);
// Tests only: forget any forced tier or table; the next call resolves afresh.
void reset_tier_for_testing();

}  // namespace vek

#endif
