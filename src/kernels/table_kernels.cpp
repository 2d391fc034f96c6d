#include "kernels/table_kernels.h"

namespace vek {

// The register is left-aligned: R = init * x^(32-d), init's bits at and above
// d shifted out; the CRC is R >> (32 - d) at the end.
vekStatus table_crc(const BuiltinCrcTables& t, int32_t degree, const uint8_t* p, int32_t n, uint32_t init,
                    uint32_t* pCRC) {
    const int s = 32 - degree;
    const auto r = static_cast<uint32_t>(uint64_t{init} << s);
    *pCRC = table_update(t, r, p, static_cast<std::size_t>(n)) >> s;
    return vekStatusOk;
}

uint32_t table_window(const BuiltinCrcTables& t, int32_t degree, const uint8_t* p, int32_t n, uint8_t first_mask,
                      uint8_t last_mask) {
    return table_update_masked(t, 0, p, static_cast<std::size_t>(n), first_mask, last_mask) >> (32 - degree);
}

}  // namespace vek
