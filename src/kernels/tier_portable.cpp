// Tier portable: any x86-64 processor, also those without PCLMULQDQ (Core 2,
// early Atom and Opteron parts) or with it disabled.  Plain x86-64 code only:
// every slot runs the table-driven loop for the built-in polynomials and the
// bit-serial loop for a caller's record, which give exactly the words of the
// folding kernels, so whatever the feature query answers, no instruction the
// processor lacks is ever reached.
#include <cstddef>
#include <utility>

#include "kernels/bitwise_kernel.h"
#include "kernels/builtins.h"
#include "kernels/kernel_table.h"
#include "kernels/pack_bits.h"
#include "kernels/table_kernels.h"
#include "kernels/window_field.h"

namespace vek::tier_portable {
namespace {

vekStatus crc(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t, const vekCRCOptPoly* pOptPoly,
              uint32_t* pCRC) {
    ownCRCBitwise_8u(pSrc, len, pOptPoly->poly, init, pCRC);
    return vekStatusOk;
}

template <std::size_t I>
vekStatus builtin(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t, const vekCRCOptPoly*, uint32_t* pCRC) {
    return table_crc(*kEntryTables[I], kModuleBuiltins[I].width, pSrc, len, init, pCRC);
}

template <std::size_t I>
uint32_t window(const uint8_t* p, int32_t n, uint8_t first_mask, uint8_t last_mask) {
    return table_window(*kEntryTables[I], kModuleBuiltins[I].width, p, n, first_mask, last_mask);
}

template <std::size_t I>
constexpr WindowFn window_slot() {
    if constexpr (kModuleBuiltins[I].fixed != FixedCrc::none)
        return &window<I>;
    else
        return nullptr;
}

template <std::size_t... I>
constexpr KernelTable make_table(std::index_sequence<I...>) {
    return {crc, crc, {&builtin<I>...}, {&builtin<I>...}, {window_slot<I>()...}};
}

constexpr KernelTable kKernels = make_table(std::make_index_sequence<kBuiltinCount>{});

}  // namespace

extern const KernelTable kTable = with_window_fields<kKernels>();

bool pack_bits(const uint8_t* bits, int64_t n, bool refin, uint8_t* out) {
    return pack_bits_with<PackLanes64>(bits, n, refin, out);
}

}  // namespace vek::tier_portable
