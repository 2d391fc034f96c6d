/*
 * Picks one table of CRC kernels for the processor it runs on and hands it to callers. Processor
 * features are probed once, the last runnable build in kAllBuilds wins, and a pointer to its
 * constant table is kept in g_table. A null g_table means not yet resolved, so kernels() fills it
 * on demand, while the testing functions overwrite or clear that same pointer.
 */
#include "core/dispatch.h"

#include <atomic>

#include "cpu_probe.h"
#include "crc_fixed/members.h"
#include "isa/portable.h"

namespace vek {

namespace isa_baseline {
#include "isa/kernel_api.inc"
}
namespace isa_avx512 {
#include "isa/kernel_api.inc"
}
namespace isa_avx512_vpclmul {
#include "isa/kernel_api.inc"
}

namespace {

constexpr KernelTable kPortable = {
    "portable",
    isa_portable::ownCRCFixedFold_8u,
    isa_portable::ownCRCFixedShort_8u,
    isa_portable::ownCRCFold_8u, isa_portable::ownCRCFold_8u,
    isa_portable::ownCRC18BB7Fold_8u, isa_portable::ownCRC18BB7Fold_8u,
};

constexpr KernelTable kBaseline = {
    "baseline",
    isa_baseline::ownCRCFixedFold_8u,
    isa_baseline::ownCRCFixedShort_8u,
    isa_baseline::ownCRCFold128_8u, isa_baseline::ownCRCFold128_8u,
    isa_baseline::ownCRC18BB7Fold128_8u, isa_baseline::ownCRC18BB7Fold128_8u,
};

constexpr KernelTable kAvx512 = {
    "avx512",
    isa_avx512::ownCRCFixedFold_8u,
    isa_avx512::ownCRCFixedShort_8u,
    isa_avx512::ownCRCFold128_8u, isa_avx512::ownCRCFold128_8u,
    isa_avx512::ownCRC18BB7Fold128_8u, isa_avx512::ownCRC18BB7Fold128_8u,
};

// Only the two 512-bit slots come from the VPCLMULQDQ build; the other kernels are borrowed from
// isa_avx512, so they never depend on that extension.
constexpr KernelTable kAvx512Vpclmul = {
    "avx512_vpclmul",
    isa_avx512::ownCRCFixedFold_8u,
    isa_avx512::ownCRCFixedShort_8u,
    isa_avx512::ownCRCFold128_8u, isa_avx512_vpclmul::ownCRCFold512_8u,
    isa_avx512::ownCRC18BB7Fold128_8u, isa_avx512_vpclmul::ownCRC18BB7Fold512_8u,
};

// The requirements nest: with PCLMULQDQ, SSE4.1 and VPCLMULQDQ but no BMI2, avx512 is false, so
// both AVX-512 builds are refused and baseline remains.
bool can_run(Build b, const vekcore::CpuFeatures& f) {
    const bool clmul = f.pclmul && f.sse41;
    const bool avx512 = clmul && f.avx512 && f.avx2 && f.bmi2;
    switch (b) {
        case Build::portable: return true;
        case Build::baseline: return clmul;
        case Build::avx512: return avx512;
        case Build::avx512_vpclmul: return avx512 && f.vpclmul;
    }
    return false;
}

// Does not check the processor; callers that will run the kernels must ask can_run first.
const KernelTable& table_of(Build b) {
    switch (b) {
        case Build::baseline: return kBaseline;
        case Build::avx512: return kAvx512;
        case Build::avx512_vpclmul: return kAvx512Vpclmul;
        case Build::portable: break;
    }
    return kPortable;
}

const vekcore::CpuFeatures& cpu() {
    static const vekcore::CpuFeatures f = vekcore::probe_cpu();
    return f;
}

std::atomic<const KernelTable*> g_table{nullptr};

// Starting from kPortable means the result is never null.
const KernelTable* resolve() {
    const KernelTable* best = &kPortable;
    for (Build b : kAllBuilds)
        if (can_run(b, cpu())) best = &table_of(b);  // kAllBuilds runs from least to most capable
    return best;
}

}  // namespace

const KernelTable& kernels() {
    const KernelTable* t = g_table.load(std::memory_order_acquire);
    if (t == nullptr) {
        // Racing first calls all compute the same answer; any store wins.
        t = resolve();
        g_table.store(t, std::memory_order_release);
    }
    return *t;
}

const char* build_name(Build b) { return table_of(b).name; }

const KernelTable* kernels_for(Build b) { return can_run(b, cpu()) ? &table_of(b) : nullptr; }

const KernelTable* force_build_for_testing(Build b) {
    const KernelTable* t = kernels_for(b);
    if (t != nullptr) g_table.store(t, std::memory_order_release);
    return t;
}

// The cached probe survives, so the next kernels() call repeats only the choice.
void reset_build_for_testing() { g_table.store(nullptr, std::memory_order_release); }

}  // namespace vek
