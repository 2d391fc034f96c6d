#include "kernels/table_kernels.h"

namespace vek {

const BuiltinCrcTables* builtin_tables(uint64_t poly) {
    switch (poly) {
        case 0x11023: return &kCrcTables11023;
        case 0x11021: return &kCrcTables11021;
        case 0x18BB7: return &kCrcTables18BB7;
        case 0x1864CFB: return &kCrcTables1864CFB;
        case 0x1800063: return &kCrcTables1800063;
        case 0x1B2B117: return &kCrcTables1B2B117;
        case 0x104C11DB7: return &kCrcTables104C11DB7;
        default: return nullptr;
    }
}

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
