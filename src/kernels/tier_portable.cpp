// Tier portable: any x86-64 processor, also those without PCLMULQDQ (Core 2,
// early Atom and Opteron parts) or with it disabled.  Plain x86-64 code only:
// every slot runs the table-driven loop for the built-in polynomials and the
// bit-serial loop for a caller's record, which give exactly the words of the
// folding kernels, so whatever the feature query answers, no instruction the
// processor lacks is ever reached.
#include "kernels/bitwise.h"
#include "kernels/bitwise_kernel.h"
#include "kernels/kernel_table.h"
#include "kernels/records.h"
#include "kernels/table_kernels.h"

namespace vek::tier_portable {
namespace {

vekStatus crc(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t degree, const vekCRCOptPoly* pOptPoly,
              uint32_t* pCRC) {
    if (const BuiltinCrcTables* t = builtin_tables(pOptPoly->poly)) return table_crc(*t, degree, pSrc, len, init, pCRC);
    ownCRCBitwise_8u(pSrc, len, pOptPoly->poly, init, pCRC);
    return vekStatusOk;
}

vekStatus crc18BB7(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t, const vekCRCOptPoly*, uint32_t* pCRC) {
    return table_crc(kCrcTables18BB7, 16, pSrc, len, init, pCRC);
}

uint32_t window(const uint8_t* p, int32_t n, int32_t degree, const vekCRCOptPoly& rec, uint8_t first_mask,
                uint8_t last_mask) {
    if (const BuiltinCrcTables* t = builtin_tables(rec.poly)) return table_window(*t, degree, p, n, first_mask, last_mask);
    return static_cast<uint32_t>(
        bitwise_masked(0, p, static_cast<std::size_t>(n), first_mask, last_mask, rec.poly, degree));
}

}  // namespace

extern const KernelTable kTable = {crc, crc, crc18BB7, crc18BB7, window};

}  // namespace vek::tier_portable
