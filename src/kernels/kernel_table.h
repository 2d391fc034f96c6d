// The kernels of one instruction-set tier, as the front ends call them.  Each
// tier unit (src/kernels/tier_*.cpp) defines one such table; the list of tiers
// is src/dispatch/tiers.h.
#ifndef VEK_KERNELS_KERNEL_TABLE_H
#define VEK_KERNELS_KERNEL_TABLE_H

#include <cstddef>
#include <cstdint>

#include "kernels/builtins.h"
#include "vekany.h"
#include "vekez4.h"

namespace vek {

// The generic kernel contract: reads exactly pSrc[0..len-1], len >= 1, degree
// 8/16/24/32, a record made for the polynomial (not read by the kernels with
// built-in constants, which take it as null); writes the CRC of (init * x^(8 len) + M * x^d) mod P by
// one 32-bit store, init's bits at and above the degree ignored.  Always
// returns vekStatusOk, so an export can end by jumping to the kernel.
using CrcFn = vekStatus (*)(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t degree,
                            const vekCRCOptPoly* pOptPoly, uint32_t* pCRC);

// The fixed CRC of a bit window's bytes: the CRC (register preset to zero) of
// the n >= 1 bytes at p with byte 0 ANDed with first_mask and byte n-1 with
// last_mask (both when n = 1); reads exactly p[0..n-1] and never writes them.
// Byte 0 is read only by the first load, byte n-1 only by the last.
using WindowFn = uint32_t (*)(const uint8_t* p, int32_t n, uint8_t first_mask, uint8_t last_mask);

// A bit-window export's work after its checks and queries: the fixed CRC of
// width w = 16 or 24 of the window srcBitOffset .. bitLen-1 of pSrc (its n =
// ceil(bitLen / 8) bytes, byte 0 ANDed with (0xFF << srcBitOffset) mod 2^8 and
// byte n-1, when k = bitLen % 8 is not 0, with 2^k - 1), written at
// destination bit offset dstBitOffset: with W = (crc << dstBitOffset) mod 2^32
// (0 for offsets of 32 or more), dst[0..w/8-1] are stored with W's bytes when
// the offset is 0; otherwise dst[0] and dst[w/8] are ORed with W's bytes 0 and
// w/8 and the bytes between are stored.  The arguments are those of the
// export, checked: pointers non-null, bitLen >= 1, offsets >= 0.  Reads
// exactly the n source bytes, all of them before the first write, so pDst may
// lie in the window; touches no other destination byte.  Always returns
// vekStatusOk, so an export can end by jumping to it.
using WindowFieldFn = vekStatus (*)(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst, int32_t dstBitOffset,
                                    int32_t bitLen);

// The kernels of a tier for a list of N built-in polynomials (builtins.h):
// entry i of each per-entry array serves entry i of the list.
template <std::size_t N>
struct KernelTableOf {
    CrcFn crc;                   // a record's constants, the tier's widest engine
    CrcFn crc_narrow;            // the same on a "no" for VPCLMULQDQ
    CrcFn builtin[N];            // entry i's constants built in, widest engine: the fixed
                                 // CRCs, and the generic CRC on a "yes" for VPCLMULQDQ
    CrcFn builtin_narrow[N];     // the same on a "no" for VPCLMULQDQ
    WindowFn window[N];          // bit windows of entry i's fixed CRC; null for an entry
                                 // without one
    WindowFieldFn window_field[N] = {};  // window[i] with the field written (window_field.h);
                                         // null where window[i] is
};

// The module's.
using KernelTable = KernelTableOf<kBuiltinCount>;

// The 64-bit frame's folding kernel (fold.h, fold64): for a CRC of `width`
// bits (3..64) with G = (x^w + poly) * x^(64 - w), the register after
// p[0..n-1], n >= 17, from reg; reg and the result right-aligned in the
// model's input bit order (MSB-first: the shift register; reflected: the
// register bit-reflected over w bits).  k[0..17] are the fold pairs for
// 128 * (1..8) and 2048 bits, (x^(D+64), x^D) mod G, k[18] = floor(x^128 / G)
// and k[19] = G, both without x^64; for a reflected CRC all bit-reflected over
// 64 bits and the fold pairs of x^(D+63) and x^(D-1).  Reads exactly
// p[0..n-1].
using Fold64Fn = uint64_t (*)(const uint8_t* p, int64_t n, uint64_t reg, int32_t width, const uint64_t* k);

// The companion's MSB-first kernel of width w = 3..32 (fold.h): as Fold64Fn,
// with the register's bits at and above w zero, and besides the 64-bit
// frame's constants k the record r of P = x^w + poly for the module's 32-bit
// frame (records.h); a tier's kernel reads one of the two.
using Msb32Fn = uint64_t (*)(const uint8_t* p, int64_t n, uint64_t reg, int32_t width, const vekCRCOptPoly* r,
                             const uint64_t* k);

// The same kernels as a whole one-shot CRC of a record (vekany.h) whose
// refout equals its refin: the register from m.start run over p[0..n-1]
// (n >= 17, or n = 1..16 for the short ones) as above, with the record's width and constants, XORed with
// m.xorout and stored at *out by one 64-bit store.  Always returns
// vekStatusOk, so a caller that has checked the record ends by jumping to it
// and keeps no frame.
using Crc64Fn = vekStatus (*)(const uint8_t* p, int64_t n, const vekaModel& m, uint64_t* out);

struct Fold64Table {
    Fold64Fn msb;   // MSB-first, w = 3..64
    Fold64Fn refl;  // reflected
    Msb32Fn msb32;  // MSB-first, w = 3..32
    Crc64Fn crc_msb;    // msb, refl and msb32 as one-shot CRCs
    Crc64Fn crc_refl;
    Crc64Fn crc_msb32;
    Crc64Fn short_msb;  // the same for n = 1..16 (one block)
    Crc64Fn short_refl;
    Crc64Fn short_msb32;
};

// The companion's packer of one-bit-per-byte rows (pack_bits.h): out[0..n-1]
// from the 8n values bits[0..8n-1], eight to a byte in the input order of
// refin.  Reads exactly those 8n bytes; false when one of them is neither 0
// nor 1 (out then holds bytes of no meaning).
using PackBitsFn = bool (*)(const uint8_t* bits, int64_t n, bool refin, uint8_t* out);

}  // namespace vek

#endif
