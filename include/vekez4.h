/* vekez4: cyclic-redundancy checks for x86-64.
 *
 * Every CRC is the plain polynomial remainder: data enter most-significant bit
 * first, byte 0 first, with no reflection and no final XOR.  Every function is
 * stateless, may run on any number of threads at once, and returns a status;
 * on an error (negative status) nothing is written through any out-pointer.
 */
#ifndef VEKEZ4_H
#define VEKEZ4_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(VEK_BUILDING_LIBRARY)
#    define VEK_API __declspec(dllexport)
#  elif defined(VEK_STATIC)  /* linked with the library's objects, not the DLL */
#    define VEK_API
#  else
#    define VEK_API __declspec(dllimport)
#  endif
#  define VEK_CALL __stdcall
#else
#  if defined(VEK_BUILDING_LIBRARY)
#    define VEK_API __attribute__((visibility("default")))
#  else
#    define VEK_API
#  endif
#  define VEK_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t vekStatus;

enum {
    vekStatusOk = 0,
    vekStatusNoOptPolyWarning = 53, /* computed bit by bit: no constant record for this polynomial */
    vekStatusPolyMismatch = -5,     /* the record was prepared for another polynomial */
    vekStatusBadLength = -6,        /* length (bytes or bits) below 1 */
    vekStatusNullPointer = -8,      /* a required pointer is null */
    vekStatusBadBitOffset = -32,    /* a bit offset is negative */
    vekStatusBadPolyDegree = -228   /* polynomial degree is not 8, 16, 24 or 32 */
};

typedef struct {
    int32_t major;
    int32_t minor;
    int32_t update;
    int32_t revision;
    char targetCode[4];
    const char* name;
    const char* version;
    const char* buildDate;
} vekLibVersion;

/* Folding constants of one polynomial of degree d (s = 32 - d, P' = poly << s).
 * mu = floor(x^64 / P'); k[i] = x^(e_i) mod P' with e = 64, 96, 160, ..., 1056,
 * 2016, 2080.  Fill it with veksGenCRCOptPoly_8u; veksCRC_8u checks only poly. */
typedef struct {
    uint64_t poly;
    uint64_t mu;
    uint32_t k[19];
} vekCRCOptPoly;

VEK_API const vekLibVersion* VEK_CALL vekeGetLibVersion(void);

/* Byte-aligned fixed CRCs: CRC16 (0x11023), CRC24a (0x1864CFB), CRC24b
 * (0x1800063), CRC24c (0x1B2B117) of len bytes, right-aligned in *pCRC. */
VEK_API vekStatus VEK_CALL veksCRC16_8u(const uint8_t* pSrc, int32_t len, uint32_t* pCRC);
VEK_API vekStatus VEK_CALL veksCRC24a_8u(const uint8_t* pSrc, int32_t len, uint32_t* pCRC);
VEK_API vekStatus VEK_CALL veksCRC24b_8u(const uint8_t* pSrc, int32_t len, uint32_t* pCRC);
VEK_API vekStatus VEK_CALL veksCRC24c_8u(const uint8_t* pSrc, int32_t len, uint32_t* pCRC);

/* Bit-granular fixed CRCs: the same four CRCs over the n = ceil(bitLen / 8)
 * bytes pSrc[0..n-1] holding the window of positions srcBitOffset up to (not
 * including) bitLen, position p being bit p % 8 (0 = least significant) of byte
 * p / 8; bitLen is an end position, not a length.  The CRC is that of those n
 * bytes, entering most significant bit first, with pSrc[0] ANDed with
 * (0xFF << srcBitOffset) mod 2^8 and, when k = bitLen % 8 is not 0, pSrc[n-1]
 * ANDed with 2^k - 1; it is not the CRC of the window's bits packed anew.
 * Exactly those n bytes are read and the source is never written.  A
 * srcBitOffset >= 8 clears all of pSrc[0] and nothing more: the bits at
 * positions 8 .. srcBitOffset-1 are read as they are.  The CRC's bit j is
 * written to position dstBitOffset + j of pDst (little-endian): bytes the field
 * covers entirely are stored, the partly covered first and last bytes are
 * ORed, no other byte is touched (CRC16: pDst[0..1], or pDst[0..2] for
 * dstBitOffset > 0; CRC24: pDst[0..2], or pDst[0..3]).  pDst may point into
 * the source.  A dstBitOffset >= 8 writes W = (CRC << dstBitOffset) mod 2^32,
 * which is 0 for 32 or more, into those same bytes by the same store/OR rule. */
VEK_API vekStatus VEK_CALL veksCRC16_1u(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst,
                                        int32_t dstBitOffset, int32_t bitLen);
VEK_API vekStatus VEK_CALL veksCRC24a_1u(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst,
                                         int32_t dstBitOffset, int32_t bitLen);
VEK_API vekStatus VEK_CALL veksCRC24b_1u(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst,
                                         int32_t dstBitOffset, int32_t bitLen);
VEK_API vekStatus VEK_CALL veksCRC24c_1u(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst,
                                         int32_t dstBitOffset, int32_t bitLen);

/* Generic CRC of len bytes for poly (degree 8, 16, 24 or 32, leading term
 * included), register preset to the low d bits of init; the remainder lands in
 * the low d bits of *pCRC.  pOptPoly is optional: the built-in polynomials
 * (0x11023, 0x11021, 0x18BB7, 0x1864CFB, 0x1800063, 0x1B2B117, 0x104C11DB7)
 * never read it; for any other polynomial a record from veksGenCRCOptPoly_8u
 * gives the fast path, and none gives the bit-serial one with status 53. */
VEK_API vekStatus VEK_CALL veksCRC_8u(const uint8_t* pSrc, int32_t len, uint64_t poly, const vekCRCOptPoly* pOptPoly,
                                      uint32_t init, uint32_t* pCRC);
/* Fills *pOptPoly (poly, mu, k; no other byte) for poly of degree 8, 16, 24 or 32. */
VEK_API vekStatus VEK_CALL veksGenCRCOptPoly_8u(uint64_t poly, vekCRCOptPoly* pOptPoly);

#ifdef __cplusplus
}
#endif

#endif /* VEKEZ4_H */
