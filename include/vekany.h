/* vekany: every CRC of width 3 to 64, either bit order, beside vekez4.
 *
 * A CRC is given by the usual catalogue model: width w (3..64), poly (the
 * generator without its x^w term), init, refin, refout, xorout.  The model is
 * made once, from its parameters or from a catalogue name, into a caller-owned
 * constant record (vekaModel); every call then reads that record and the
 * caller's bytes, keeps nothing, and may run on any number of threads at once.
 * Results are right-aligned in a uint64_t with zeros above bit w - 1.
 *
 * Statuses are vekez4's (vekStatus, vekez4.h) where they fit; three more name
 * what only a model can get wrong.  On an error (negative status) nothing is
 * written through any pointer.  Pointers are checked first, then lengths and
 * bit positions, then the model's parameters.  A length of 0 is an empty
 * message (its CRC is that of no bytes), not an error; a null pointer is an
 * error whatever the length.
 */
#ifndef VEKANY_H
#define VEKANY_H

#include <stdint.h>

#include "vekez4.h"

#if defined(_WIN32)
#  if defined(VEKA_BUILDING_LIBRARY)
#    define VEKA_API __declspec(dllexport)
#  elif defined(VEKA_STATIC)  /* linked with the library's objects, not the DLL */
#    define VEKA_API
#  else
#    define VEKA_API __declspec(dllimport)
#  endif
#else
#  if defined(VEKA_BUILDING_LIBRARY)
#    define VEKA_API __attribute__((visibility("default")))
#  else
#    define VEKA_API
#  endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    vekStatusBadWidth = -250,      /* width outside 3..64, or a record no generator made */
    vekStatusValueTooWide = -251,  /* poly, init or xorout has a bit at or above bit width */
    vekStatusUnknownName = -252,   /* no catalogue model of that name */
    vekStatusBadBitValue = -253    /* a one-bit-per-byte row holds a byte other than 0 or 1 */
};

/* The record of one model, filled by vekaGenModel_8u or vekaGenModelByName_8u
 * and only read afterwards.  The parameter fields come first and may be read
 * by the caller; the rest are constants of the fast paths, each a remainder
 * modulo the generator (G = x^64 + poly * x^(64 - w), the polynomial
 * left-aligned to degree 64, for the 64-bit frame):
 *   fold[2j], fold[2j+1]  folding a 128-bit block H * x^64 + L forward by
 *                         D_j bits, D_j = 128 (j + 1) for j = 0..7 and 2048
 *                         for j = 8: the multipliers of H and of L,
 *                         x^(D+64) mod G and x^D mod G (refin: bit-reflected
 *                         over 64 bits, of x^(D+63) and x^(D-1), since a
 *                         product of reflected values is one place low; H is
 *                         then the block's low 64 bits);
 *   barrett[0], [1]       floor(x^128 / G) and G, each without its x^64 term
 *                         (refin: bit-reflected over 64 bits);
 *   x8n[k]                x^(8 * 2^k) mod P as a w-bit value, P = x^w + poly,
 *                         k = 0..62 (combine: a length below 2^63);
 *   opt                   vekez4's folding record of x^w + poly when refin is
 *                         false and w <= 32, else zero;
 *   table[k][b]           slicing by 16: byte b advanced by 8 (k + 1) bits
 *                         (refin = 0: in the 64-bit frame, a register r as
 *                         r * x^(64 - w); refin != 0: in the reflected w-bit
 *                         register).
 * start is the register before any byte (init, bit-reflected over w bits
 * when refin), path and layout are the library's own (the fast path and the
 * record's layout version, VEKA_MODEL_LAYOUT).  The layout is fixed (the
 * constants' order included; 33 568 bytes, 8-byte aligned); a record is made
 * for one model and is valid for it alone; one of another layout is refused
 * with vekStatusBadWidth. */
#define VEKA_MODEL_LAYOUT 2
typedef struct {
    uint64_t poly;
    uint64_t init;
    uint64_t xorout;
    int32_t width;
    uint8_t refin;
    uint8_t refout;
    uint8_t path;    /* internal: the fast path this model takes */
    uint8_t layout;  /* VEKA_MODEL_LAYOUT */
    uint64_t start;
    uint64_t fold[18];
    uint64_t barrett[2];
    uint64_t x8n[63];
    vekCRCOptPoly opt;
    uint64_t table[16][256];
} vekaModel;

/* A running CRC: the model and its register after the bytes so far.  The
 * model's record must outlive the state. */
typedef struct {
    const vekaModel* model;
    uint64_t reg;
} vekaState;

/* One name of the catalogue: the model's parameters, its check value (the CRC
 * of the nine ASCII bytes "123456789") and its residue. */
typedef struct {
    const char* name;     /* the catalogue's name, or one of its aliases */
    const char* primary;  /* the catalogue's name of the model */
    int32_t width;
    int32_t refin;
    int32_t refout;
    uint64_t poly;
    uint64_t init;
    uint64_t xorout;
    uint64_t check;
    uint64_t residue;
} vekaCatalogueEntry;

/* Fills *pModel for the model; refin and refout are 0 or non-zero. */
VEKA_API vekStatus vekaGenModel_8u(int32_t width, uint64_t poly, uint64_t init, int32_t refin, int32_t refout,
                                   uint64_t xorout, vekaModel* pModel);
/* The same for a name or alias of the catalogue (ASCII case ignored), or one of
 * gCRC6, gCRC11, gCRC16, gCRC24A, gCRC24B, gCRC24C of 3GPP TS 38.212. */
VEKA_API vekStatus vekaGenModelByName_8u(const char* pName, vekaModel* pModel);
/* The number of names vekaGenModelByName_8u knows (catalogue names, aliases and
 * the six 3GPP names), and entry idx of them (0 <= idx < that number, else
 * vekStatusUnknownName); the texts are the library's constants. */
VEKA_API vekStatus vekaGetCatalogueCount(int32_t* pCount);
VEKA_API vekStatus vekaGetCatalogue(int32_t idx, vekaCatalogueEntry* pEntry);

/* The CRC of pSrc[0..len-1]. */
VEKA_API vekStatus vekaCRC_8u(const uint8_t* pSrc, int64_t len, const vekaModel* pModel, uint64_t* pCRC);

/* Streaming: start, any number of updates (len 0 allowed), finish.  Finish
 * does not change the state, so more updates may follow it. */
VEKA_API vekStatus vekaCRCStart(const vekaModel* pModel, vekaState* pState);
VEKA_API vekStatus vekaCRCUpdate_8u(const uint8_t* pSrc, int64_t len, vekaState* pState);
VEKA_API vekStatus vekaCRCFinish(const vekaState* pState, uint64_t* pCRC);

/* CRC(A || B) from crcA = CRC(A), crcB = CRC(B) and len2 = |B| in bytes. */
VEKA_API vekStatus vekaCRCCombine(uint64_t crcA, uint64_t crcB, int64_t len2, const vekaModel* pModel,
                                  uint64_t* pCRC);

/* The CRC of the bitLen bits starting at bit firstBit of pSrc, taken in the
 * model's input order: refin = 0: bit i is bit 7 - i % 8 of byte i / 8 (bit 0
 * is the most significant bit of byte 0, as TS 38.212 numbers a block);
 * refin != 0: bit i is bit i % 8 of byte i / 8.  Reads only the bytes that hold
 * the window (none for bitLen 0). */
VEKA_API vekStatus vekaCRC_1u(const uint8_t* pSrc, int64_t firstBit, int64_t bitLen, const vekaModel* pModel,
                              uint64_t* pCRC);

/* count messages of len bytes at pBase, pBase + stride, ...: pCRC[i] gets the
 * CRC of message i.  stride may be any value (0 and negative included) that
 * keeps every message inside the caller's memory. */
VEKA_API vekStatus vekaCRCBatch_8u(const uint8_t* pBase, int64_t stride, int64_t len, int32_t count,
                                   const vekaModel* pModel, uint64_t* pCRC);
/* count messages ppSrc[i] of pLen[i] bytes: pCRC[i] gets the CRC of message i. */
VEKA_API vekStatus vekaCRCList_8u(const uint8_t* const* ppSrc, const int64_t* pLen, int32_t count,
                                  const vekaModel* pModel, uint64_t* pCRC);
/* count messages of bitLen bits, one bit per byte (each byte 0 or 1, the
 * message's first bit first, as NumPy holds a bit array of uint8 or bool),
 * message i at pBits + i * stride: pCRC[i] gets the CRC of message i's bits in
 * order, whatever the model's refin (which orders bits inside bytes only).
 * stride as for vekaCRCBatch_8u.  A byte other than 0 or 1 gives
 * vekStatusBadBitValue; unlike the other errors, the rows before the one that
 * holds it have then had their CRCs written (each row is read once, as it is
 * checked: a separate checking pass doubled the time of a batch), the others
 * are untouched. */
VEKA_API vekStatus vekaCRCBitRows_1u(const uint8_t* pBits, int64_t stride, int64_t bitLen, int32_t count,
                                     const vekaModel* pModel, uint64_t* pCRC);
/* The same rows with their CRCs attached: row i is copied to pDst + i *
 * dstStride and followed there by the width bits of its CRC, one bit per byte
 * (0 or 1), in the order the model sends its register: the most significant
 * bit first when refout is 0 (a TS 38.212 block gets p_0 .. p_(L-1)), the
 * least significant first when refout is 1.  Each destination row takes
 * bitLen + width bytes.  It may be its own source row (pDst == pBits and
 * dstStride == stride, with room after each row: the CRC is attached in
 * place); otherwise no destination row may overlap a source row.  Strides as
 * for vekaCRCBatch_8u.  A byte other than 0 or 1 gives vekStatusBadBitValue:
 * the rows before it have been written in full, its own destination row in
 * part, the later ones not at all.  A batch reads each row once, copying it
 * while it is packed. */
VEKA_API vekStatus vekaCRCAttachBitRows_1u(const uint8_t* pBits, int64_t stride, int64_t bitLen, int32_t count,
                                           const vekaModel* pModel, uint8_t* pDst, int64_t dstStride);

#ifdef __cplusplus
}
#endif

#endif /* VEKANY_H */
