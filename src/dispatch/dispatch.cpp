#include "dispatch/dispatch.h"

#include <cstddef>
#include <utility>

#include "cpu_probe.h"

namespace vek {
namespace {

// Each slot of kFirstCall: resolve, then the same slot of the tier's table
// with the same arguments.
template <CrcFn KernelTable::*Slot>
vekStatus first_crc(const uint8_t* p, uint32_t init, int32_t len, int32_t degree, const vekCRCOptPoly* rec,
                    uint32_t* out) {
    return (resolve_kernels().*Slot)(p, init, len, degree, rec, out);
}

template <CrcFn (KernelTable::*Slots)[kBuiltinCount], std::size_t I>
vekStatus first_entry(const uint8_t* p, uint32_t init, int32_t len, int32_t degree, const vekCRCOptPoly* rec,
                      uint32_t* out) {
    return (resolve_kernels().*Slots)[I](p, init, len, degree, rec, out);
}

template <std::size_t I>
uint32_t first_window(const uint8_t* p, int32_t n, uint8_t first_mask, uint8_t last_mask) {
    return resolve_kernels().window[I](p, n, first_mask, last_mask);
}

template <std::size_t I>
vekStatus first_window_field(const uint8_t* src, int32_t src_offset, uint8_t* dst, int32_t dst_offset,
                             int32_t bit_len) {
    return resolve_kernels().window_field[I](src, src_offset, dst, dst_offset, bit_len);
}

// Window slots only where the tiers have them.
template <std::size_t I>
constexpr bool has_window() {
    return kModuleBuiltins[I].fixed != FixedCrc::none;
}

template <std::size_t... I>
constexpr KernelTable first_call_table(std::index_sequence<I...>) {
    return {&first_crc<&KernelTable::crc>,
            &first_crc<&KernelTable::crc_narrow>,
            {&first_entry<&KernelTable::builtin, I>...},
            {&first_entry<&KernelTable::builtin_narrow, I>...},
            {(has_window<I>() ? &first_window<I> : nullptr)...},
            {(has_window<I>() ? &first_window_field<I> : nullptr)...}};
}

}  // namespace

extern const KernelTable kFirstCall = first_call_table(std::make_index_sequence<kBuiltinCount>{});

std::atomic<const KernelTable*> g_kernels{&kFirstCall};

// Probed on each call: only the first call's resolution and the tests ask,
// and a function-local static would need the C++ runtime's guard functions,
// which the module does not link.
uint32_t host_features() { return feature_bits(vekcore::probe_cpu()); }

__attribute__((noinline, cold)) const KernelTable& resolve_kernels() {
    // Racing first calls all compute the same answer; any store wins.
    const KernelTable* t = kTiers[best_tier(host_features())].table;
    g_kernels.store(t, std::memory_order_release);
    return *t;
}

const char* active_tier_name() {
    const KernelTable* t = &kernels();
    for (const Tier& tier : kTiers)
        if (tier.table == t) return tier.name;
    return "unknown";
}

bool force_tier_for_testing(std::size_t i) {
    if (i >= kTierCount || !runs_on(kTiers[i], host_features())) return false;
    g_kernels.store(kTiers[i].table, std::memory_order_release);
    return true;
}

void install_table_for_testing(const KernelTable& t) { g_kernels.store(&t, std::memory_order_release); }

void reset_tier_for_testing() { g_kernels.store(&kFirstCall, std::memory_order_release); }

}  // namespace vek
