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
    kPathMsb32 = 0,      // refin = false, w <= 32: the tier's msb32 kernel (dispatch.h)
    kPathFold64Msb = 1,  // refin = false, w = 33..64: the 64-bit frame's MSB-first kernel
    kPathFold64Refl = 2, // refin = true: the 64-bit frame's reflected kernel
    kPathKindMask = 3,   // (kind 3 is no path)
    kPathSwap = 4,       // refout != refin: the finish reflects the register
};
inline constexpr int kPathCount = 8;

constexpr uint8_t path_of(int32_t width, bool refin, bool refout) {
    const uint8_t kind = refin ? kPathFold64Refl : width > 32 ? kPathFold64Msb : kPathMsb32;
    return static_cast<uint8_t>(kind | (refin != refout ? kPathSwap : 0));
}

// The record's path as an index of the tables of kPathCount entries (equal
// to it in every usable record).
inline unsigned path_index(const vekaModel& m) { return m.path & (kPathCount - 1u); }

// What a record of path p holds in its eight bytes from `width` to `layout`
// (read as one little-endian word: width, then refin, refout, path, layout):
// the word is base + d for a width lo + d, d = 0..span, with base's high half
// the four bytes that path gives.  Kind 3 has a high half no record has (its
// layout byte is not VEKA_MODEL_LAYOUT).
struct PathCheck {
    uint64_t base, span;
};
constexpr PathCheck path_check(uint8_t p) {
    const unsigned kind = p & kPathKindMask, refin = kind == kPathFold64Refl, refout = refin ^ ((p & kPathSwap) != 0);
    if (kind == 3) return {~uint64_t{0}, 0};
    const uint64_t lo = kind == kPathFold64Msb ? 33 : 3, hi = kind == kPathMsb32 ? 32 : 64;
    const uint64_t tag = refin | refout << 8 | uint64_t{p} << 16 | uint64_t{VEKA_MODEL_LAYOUT} << 24;
    return {tag << 32 | lo, hi - lo};
}
inline constexpr PathCheck kPathChecks[kPathCount] = {path_check(0), path_check(1), path_check(2), path_check(3),
                                                      path_check(4), path_check(5), path_check(6), path_check(7)};

// A record this library made: this layout, refin and refout 0 or 1, the
// path they give with the width, a width in that path's range (so 3..64).
// Anything else is not read further (its shifts, and the module kernel's for
// a width above 32, would be out of range).  Every export checks it, so it
// is one subtraction and one compare: word - base is at most span exactly
// when the high halves are equal and the width is in range (a width below lo
// borrows from the high half, a different high half leaves a difference of
// at least 2^32 - 64).
inline bool usable_by(const vekaModel& m, const PathCheck& c) {
    uint64_t word;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(&m) + offsetof(vekaModel, width), 8);
    return word - c.base <= c.span;
}
inline bool usable(const vekaModel& m) { return usable_by(m, kPathChecks[path_index(m)]); }
inline bool usable(const vekaModel* m) { return usable(*m); }
// The same for a record whose path index is known to be p (an entry of a
// table indexed by it): the check's constants are immediates.
template <uint8_t P>
inline bool usable_as(const vekaModel& m) {
    constexpr PathCheck c = path_check(P);
    return usable_by(m, c);
}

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
