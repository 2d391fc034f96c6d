// Tier portable: any x86-64 processor, also those without PCLMULQDQ (Core 2,
// early Atom and Opteron parts) or with it disabled.  Plain x86-64 code only:
// every slot runs the table-driven loop for the built-in polynomials and the
// bit-serial loop for a caller's record, which give exactly the words of the
// folding kernels, so whatever the feature query answers, no instruction the
// processor lacks is ever reached.
#include "kernels/bitwise_kernel.h"
#include "kernels/kernel_table.h"
#include "kernels/records.h"
#include "kernels/table_kernels.h"

namespace vek::tier_portable {
namespace {

vekStatus crc(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t, const vekCRCOptPoly* pOptPoly,
              uint32_t* pCRC) {
    ownCRCBitwise_8u(pSrc, len, pOptPoly->poly, init, pCRC);
    return vekStatusOk;
}

template <int I>
vekStatus builtin(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t, const vekCRCOptPoly*, uint32_t* pCRC) {
    return table_crc(*kEntryTables[I], gf2::degree_of(crcOptPolyTable[I].poly), pSrc, len, init, pCRC);
}

template <int I>
uint32_t window(const uint8_t* p, int32_t n, uint8_t first_mask, uint8_t last_mask) {
    return table_window(*kEntryTables[I], gf2::degree_of(crcOptPolyTable[I].poly), p, n, first_mask, last_mask);
}

}  // namespace

extern const KernelTable kTable = {
    crc,
    crc,
    {builtin<0>, builtin<1>, builtin<2>, builtin<3>, builtin<4>, builtin<5>, builtin<6>},
    {builtin<0>, builtin<1>, builtin<2>, builtin<3>, builtin<4>, builtin<5>, builtin<6>},
    {window<kFixedEntries[0]>, window<kFixedEntries[1]>, window<kFixedEntries[2]>, window<kFixedEntries[3]>}};

}  // namespace vek::tier_portable
