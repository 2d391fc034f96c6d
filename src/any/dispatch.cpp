#include "any/dispatch.h"

#include "any/run.h"

#include <array>
#include <iterator>
#include <utility>

#include "cpu_probe.h"

namespace vek::any {

namespace {

// The 64-bit-frame kernels of each carry-less tier, by the tier's name (not
// by comparing addresses, which is no constant expression under a sanitizer).
struct Fold64Of {
    const char* tier;
    const Fold64Table* table;
};
constexpr Fold64Of kFold64Tables[] = {
    {"pclmul_sse41", &tier_pclmul_sse41::kFold64},
    {"pclmul_avx512", &tier_pclmul_avx512::kFold64},
    {"vpclmul_avx2", &tier_vpclmul_avx2::kFold64},
    {"vpclmul_avx512", &tier_vpclmul_avx512::kFold64},
    {"vpclmul_zen_avx512", &tier_vpclmul_zen_avx512::kFold64},
};

constexpr bool same_name(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

// Entry i of `list` whose tier is `tier`, or -1.
template <class T, std::size_t N>
constexpr int index_of(const T (&list)[N], const char* tier) {
    for (std::size_t i = 0; i < N; ++i)
        if (same_name(list[i].tier, tier)) return static_cast<int>(i);
    return -1;
}

constexpr int fold64_index(const char* tier) { return index_of(kFold64Tables, tier); }

// Every tier's packer of one-bit-per-byte rows.
struct PackBitsOf {
    const char* tier;
    PackBitsFn pack;
};
constexpr PackBitsOf kPackBits[] = {
    {"portable", &tier_portable::pack_bits},
    {"pclmul_sse41", &tier_pclmul_sse41::pack_bits},
    {"pclmul_avx512", &tier_pclmul_avx512::pack_bits},
    {"vpclmul_avx2", &tier_vpclmul_avx2::pack_bits},
    {"vpclmul_avx512", &tier_vpclmul_avx512::pack_bits},
    {"vpclmul_zen_avx512", &tier_vpclmul_zen_avx512::pack_bits},
};

constexpr bool folds(const Tier& t) { return (t.needs & kPclmul) != 0; }

// A tier added to tiers.h that folds needs its line above.
template <std::size_t... I>
constexpr bool every_folding_tier_has_fold64(std::index_sequence<I...>) {
    return ((!folds(kTiers[I]) || fold64_index(kTiers[I].name) >= 0) && ...);
}
static_assert(every_folding_tier_has_fold64(std::make_index_sequence<kTierCount>{}),
              "a 64-bit-frame table for every carry-less tier");
template <std::size_t... I>
constexpr bool every_tier_packs(std::index_sequence<I...>) {
    return ((index_of(kPackBits, kTiers[I].name) >= 0) && ...);
}
static_assert(every_tier_packs(std::make_index_sequence<kTierCount>{}), "a bit packer for every tier");

constexpr const Fold64Table* fold64_of(const Tier& t) {
    return folds(t) ? kFold64Tables[fold64_index(t.name)].table : nullptr;
}

// A tier that needs PCLMULQDQ folds in its record kernel and has the 64-bit
// frame's; the one that does not is the portable tier, whose record kernel is
// bit-serial.
template <std::size_t... I>
constexpr std::array<AnyKernels, kTierCount> make_any_kernels(std::index_sequence<I...>) {
    return {{make_any_kernels_of<kTiers[I].table, fold64_of(kTiers[I]), folds(kTiers[I])>(
        kPackBits[index_of(kPackBits, kTiers[I].name)].pack)...}};
}
constexpr std::array<AnyKernels, kTierCount> kAnyKernels = make_any_kernels(std::make_index_sequence<kTierCount>{});

uint32_t probe() { return feature_bits(vekcore::probe_cpu()); }

}  // namespace

namespace {

template <uint8_t Path>
vekStatus crc_first(const uint8_t* p, int64_t n, const vekaModel& m, uint64_t* out) {
    return resolve_any_kernels().crc[Path](p, n, m, out);
}
template <uint8_t Path>
vekStatus update_first(const uint8_t* p, int64_t n, const vekaModel& m, uint64_t* reg) {
    return resolve_any_kernels().update[Path](p, n, m, reg);
}
template <uint8_t Path>
uint64_t run_first(const vekaModel& m, uint64_t reg, const uint8_t* p, int64_t n) {
    return resolve_any_kernels().run[Path](m, reg, p, n);
}
template <std::size_t... I>
constexpr AnyKernels make_first_call(std::index_sequence<I...>) {
    return AnyKernels{nullptr, false, nullptr, nullptr, {&crc_first<I>...}, {&update_first<I>...}, {&run_first<I>...}};
}

}  // namespace

constexpr AnyKernels kFirstCall = make_first_call(std::make_index_sequence<kPathCount>{});
std::atomic<const AnyKernels*> g_any_kernels{&kFirstCall};

__attribute__((noinline, cold)) const AnyKernels& resolve_any_kernels() {
    // Racing first calls compute the same answer; any store wins.
    const AnyKernels* t = &kAnyKernels[best_tier(probe())];
    g_any_kernels.store(t, std::memory_order_release);
    return *t;
}

const char* any_tier_name() {
    const AnyKernels* t = &any_kernels();
    for (std::size_t i = 0; i < kTierCount; ++i)
        if (t == &kAnyKernels[i]) return kTiers[i].name;
    return "(set by a test)";
}

bool any_force_tier_for_testing(std::size_t i) {
    if (i >= kTierCount || !runs_on(kTiers[i], probe())) return false;
    g_any_kernels.store(&kAnyKernels[i], std::memory_order_release);
    return true;
}

void any_reset_tier_for_testing() { g_any_kernels.store(&kFirstCall, std::memory_order_release); }

void any_use_kernels_for_testing(const AnyKernels* k) { g_any_kernels.store(k, std::memory_order_release); }

}  // namespace vek::any
