// The companion's model record: its generators and the bit-order conventions
// every path shares.
//
// The register.  A path carries the CRC register in the model's input bit
// order, right-aligned in 64 bits: for refin = false the shift register of the
// catalogue model itself (bit w-1 is the coefficient of x^(w-1), the next bit
// out); for refin = true that register bit-reflected over w bits (bit 0 is the
// next bit out).  start() and finish() convert to and from the catalogue's
// init and CRC.
//
// The 64-bit frame.  For the folding constants P = x^w + poly is moved up to
// degree 64, G = P * x^(64 - w); for refin = false a register r is r * x^(64-w)
// there, and for refin = true the reflected register, read from bit 0 as x^63
// down, is already that value: the frame of a 64-bit reflected CRC.
#ifndef VEK_ANY_MODEL_H
#define VEK_ANY_MODEL_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernels/gf2.h"
#include "kernels/records.h"
#include "vekany.h"

namespace vek::any {

// The fast path a model takes (vekaModel::path): which kernel folds its
// bytes, and whether its finish reflects.  The runners of a tier are indexed
// by it (dispatch.h), so the record's parameters are read for a choice only
// once, when the model is made.
enum Path : uint8_t {
    kPathMsb32 = 0,      // refin = false, w <= 32: vekez4's folding engine, with `opt`
    kPathFold64Msb = 1,  // refin = false, w = 33..64: the 64-bit frame's MSB-first kernel
    kPathFold64Refl = 2, // refin = true: the 64-bit frame's reflected kernel
    kPathKindMask = 3,   // (kind 3 is no path)
    kPathSwap = 4,       // refout != refin: the finish reflects the register
};
inline constexpr int kPathCount = 8;

// Without branches (the exports check every record against it): kind 2 for
// refin, else 1 above 32 bits, else 0.
constexpr uint8_t path_of(int32_t width, bool refin, bool refout) {
    const unsigned in = refin, out = refout, wide = width > 32;
    static_assert(kPathFold64Refl == 2 && kPathFold64Msb == 1 && kPathMsb32 == 0 && kPathSwap == 4, "path bits");
    return static_cast<uint8_t>(in << 1 | (wide & ~in) | (in ^ out) << 2);
}

// A record this library made: a width in range, refin and refout 0 or 1,
// this layout, and the path its parameters give.  Anything else is not read
// further (its shifts, and the module kernel's for a width above 32, would be
// out of range).  The eight bytes from `width` to `layout` are compared at
// once with those the width and bit orders give (one load, two tests).
inline bool usable(const vekaModel& m) {
    uint64_t h;
    std::memcpy(&h, reinterpret_cast<const unsigned char*>(&m) + offsetof(vekaModel, width), 8);
    const auto w = static_cast<uint32_t>(h);
    const uint64_t refin = (h >> 32) & 1, refout = (h >> 40) & 1;
    const uint64_t path = path_of(static_cast<int32_t>(w), refin != 0, refout != 0);
    const uint64_t want = w | refin << 32 | refout << 40 | path << 48 | uint64_t{VEKA_MODEL_LAYOUT} << 56;
    return (w - 3 <= 64 - 3) & (h == want);
}
inline bool usable(const vekaModel* m) { return usable(*m); }

constexpr uint64_t width_mask(int w) { return w >= 64 ? ~uint64_t{0} : (uint64_t{1} << w) - 1; }

// v's low w bits in reverse order (1 <= w <= 64): the bytes reversed by one
// byte swap, then the bits inside each byte by swapping ever smaller halves,
// then shifted down to w bits.
constexpr uint64_t reflect(uint64_t v, int w) {
    v = __builtin_bswap64(v);
    v = ((v >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((v & 0x0F0F0F0F0F0F0F0Fu) << 4);
    v = ((v >> 2) & 0x3333333333333333u) | ((v & 0x3333333333333333u) << 2);
    v = ((v >> 1) & 0x5555555555555555u) | ((v & 0x5555555555555555u) << 1);
    return v >> (64 - w);
}

// x * a mod P for a < 2^w (the w-bit frame).
constexpr uint64_t mulx_mod(uint64_t a, uint64_t poly, int w) {
    const bool carry = ((a >> (w - 1)) & 1) != 0;
    a = (a << 1) & width_mask(w);
    return carry ? a ^ poly : a;
}

// a * b mod P, a, b < 2^w: Horner over a's bits from the top, without
// branches (it also joins the table path's lanes, on the data's path).
constexpr uint64_t mul_mod(uint64_t a, uint64_t b, uint64_t poly, int w) {
    const uint64_t mask = width_mask(w);
    uint64_t r = 0;
    for (int i = w - 1; i >= 0; --i) {
        r = ((r << 1) & mask) ^ (poly & (0 - ((r >> (w - 1)) & 1)));
        r ^= b & (0 - ((a >> i) & 1));
    }
    return r;
}

// x^e mod G in the 64-bit frame (glow = G without x^64).
constexpr uint64_t xpow_mod64(uint32_t e, uint64_t glow) { return gf2::xpow_mod_in<uint64_t>(e, glow); }

// floor(x^128 / G) without its x^64 term.
constexpr uint64_t barrett_mu64(uint64_t glow) { return gf2::quotient_low64<uint64_t>(glow); }

// The fold distances of fold[2j], fold[2j+1]: 1..8 blocks of 128 bits, 16 blocks.
constexpr uint32_t fold_distance(int j) { return j < 8 ? 128u * (j + 1) : 2048u; }

// Every constant of the record from the parameters (already checked).
void fill_model(int32_t width, uint64_t poly, uint64_t init, bool refin, bool refout, uint64_t xorout,
                vekaModel& m);

// The register before any byte (the record's start), and the CRC of a
// register: reflected when refout != refin (both reflections undo each other
// when they are equal), then XORed with xorout.  A path knows its Swap; the
// other callers take the record's without a branch.
inline uint64_t start(const vekaModel& m) { return m.start; }
template <bool Swap>
inline uint64_t finish_as(const vekaModel& m, uint64_t reg) {
    return (Swap ? reflect(reg, m.width) : reg) ^ m.xorout;
}
inline uint64_t finish(const vekaModel& m, uint64_t reg) {
    const uint64_t swap = 0 - static_cast<uint64_t>((m.path & kPathSwap) != 0);
    return (reg ^ ((reflect(reg, m.width) ^ reg) & swap)) ^ m.xorout;
}

static_assert(offsetof(vekaModel, poly) == 0 && offsetof(vekaModel, init) == 8 && offsetof(vekaModel, xorout) == 16 &&
                  offsetof(vekaModel, width) == 24 && offsetof(vekaModel, refin) == 28 &&
                  offsetof(vekaModel, refout) == 29 && offsetof(vekaModel, path) == 30 &&
                  offsetof(vekaModel, layout) == 31 && offsetof(vekaModel, start) == 32 &&
                  offsetof(vekaModel, fold) == 40 &&
                  offsetof(vekaModel, barrett) == offsetof(vekaModel, fold) + sizeof(uint64_t[18]) &&
                  offsetof(vekaModel, x8n) == 200 && offsetof(vekaModel, opt) == 704 &&
                  offsetof(vekaModel, table) == 800 && sizeof(vekaModel) == 800 + 16 * 256 * 8 &&
                  alignof(vekaModel) == 8,
              "vekaModel layout");

}  // namespace vek::any

#endif
