#include "any/model.h"

#include <cstring>

namespace vek::any {

namespace {

// Slicing by 16.  table[0][b] is byte b shifted through the register, 8 bits;
// table[k][b] = table[k-1][b] advanced by 8 more zero bits, so that 16
// bytes are 16 independent lookups.
void fill_tables(vekaModel& m) {
    const int w = m.width;
    if (!m.refin) {
        // 64-bit frame: register r stands for r * x^(64 - w).
        const uint64_t glow = m.poly << (64 - w);
        for (int b = 0; b < 256; ++b) {
            uint64_t r = uint64_t(b) << 56;
            for (int i = 0; i < 8; ++i) r = (r >> 63) ? (r << 1) ^ glow : r << 1;
            m.table[0][b] = r;
        }
        for (int k = 1; k < 16; ++k)
            for (int b = 0; b < 256; ++b) {
                const uint64_t t = m.table[k - 1][b];
                m.table[k][b] = (t << 8) ^ m.table[0][t >> 56];
            }
    } else {
        // Reflected w-bit register: the next bit out is bit 0.
        const uint64_t rpoly = reflect(m.poly, w);
        for (int b = 0; b < 256; ++b) {
            uint64_t r = uint64_t(b);
            for (int i = 0; i < 8; ++i) r = (r & 1) ? (r >> 1) ^ rpoly : r >> 1;
            m.table[0][b] = r;
        }
        for (int k = 1; k < 16; ++k)
            for (int b = 0; b < 256; ++b) {
                const uint64_t t = m.table[k - 1][b];
                m.table[k][b] = (t >> 8) ^ m.table[0][t & 0xFF];
            }
    }
}

}  // namespace

void fill_model(int32_t width, uint64_t poly, uint64_t init, bool refin, bool refout, uint64_t xorout,
                vekaModel& m) {
    std::memset(&m, 0, sizeof m);
    m.poly = poly;
    m.init = init;
    m.xorout = xorout;
    m.width = width;
    m.refin = refin ? 1 : 0;
    m.refout = refout ? 1 : 0;
    m.path = path_of(width, refin, refout);
    m.layout = VEKA_MODEL_LAYOUT;
    m.start = refin ? reflect(init, width) : init;

    // The 64-bit frame's constants.  A reflected 64x64 carry-less product is
    // the 127-bit reflected product, which read in a 128-bit reflected frame
    // is the product times x: its multipliers carry one power of x less.
    const uint64_t glow = poly << (64 - width);
    for (int j = 0; j < 9; ++j) {
        const uint32_t d = fold_distance(j);
        if (!refin) {
            m.fold[2 * j] = xpow_mod64(d + 64, glow);
            m.fold[2 * j + 1] = xpow_mod64(d, glow);
        } else {
            m.fold[2 * j] = reflect(xpow_mod64(d + 63, glow), 64);
            m.fold[2 * j + 1] = reflect(xpow_mod64(d - 1, glow), 64);
        }
    }
    m.barrett[0] = refin ? reflect(barrett_mu64(glow), 64) : barrett_mu64(glow);
    m.barrett[1] = refin ? reflect(glow, 64) : glow;

    // Combine: x^(8 * 2^k) mod P by squaring.
    uint64_t x8 = 1;
    for (int i = 0; i < 8; ++i) x8 = mulx_mod(x8, poly, width);
    m.x8n[0] = x8;
    for (int k = 1; k < 63; ++k) m.x8n[k] = mul_mod(m.x8n[k - 1], m.x8n[k - 1], poly, width);

    if ((m.path & kPathKindMask) == kPathMsb32) fill_opt_poly((uint64_t{1} << width) | poly, m.opt);
    fill_tables(m);
}
}  // namespace vek::any
