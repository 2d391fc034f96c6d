/* vekez4_combine.h: joining CRCs of pieces computed apart (in parallel, out of
 * order, on other machines), without the data.  Inline and self-contained,
 * for C99 and C++; it declares no library function and needs no linking.
 *
 * With the library's definition, for n bytes M, a polynomial P of degree d
 * (leading term included) and the register preset i,
 *     CRC_i(M) = (i x^(8n) + M x^d) mod P,
 * and M = A x^(8|B|) + B for the concatenation A || B, so that
 *     CRC_i(A || B) = (CRC_i(A) + i) x^(8|B|) + CRC_i(B)      (mod P; + is XOR)
 * The preset is applied once: both pieces were computed with the same i, and
 * the i that CRC_i(B) adds again is cancelled.  With i = 0 (the fixed CRCs,
 * and any piece computed from a zero register) the rule is just
 *     CRC(A || B) = CRC(A) x^(8|B|) + CRC(B).
 * A CRC with a final XOR: XOR it out of both values, combine, XOR it back in.
 *
 *     uint32_t a, b;                 // CRC of A and of B, both with init i
 *     veksCRC_8u(pa, na, poly, NULL, i, &a);
 *     veksCRC_8u(pb, nb, poly, NULL, i, &b);
 *     uint32_t ab = vekCRCCombine(a, b, nb, poly, i);  // CRC of A || B
 *
 * Many pieces of one length: compute x^(8n) mod P once with vekCRCXPow8n and
 * join each with vekCRCMulMod(crc, xpow, poly) ^ next.
 *
 * Any P of degree 1 to 32 works (not only 8, 16, 24 and 32, and P need not be
 * irreducible: the rule is plain arithmetic modulo P); every value is taken
 * modulo x^d, that is its low d bits.  For a P of degree 0 or above 32 every
 * function returns 0.  Lengths are 64-bit: pieces of any size.
 */
#ifndef VEKEZ4_COMBINE_H
#define VEKEZ4_COMBINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The degree of poly (index of its highest set bit); 0 for 0 and 1. */
static inline int vekCRCDegree(uint64_t poly) {
    int d = 0;
    while (d < 63 && (poly >> (d + 1)) != 0) ++d;
    return d;
}

/* a * b mod P over GF(2), a and b taken modulo x^d: the carry-less product
 * (degree below 2d - 1) reduced from its top bit down. */
static inline uint32_t vekCRCMulMod(uint32_t a, uint32_t b, uint64_t poly) {
    const int d = vekCRCDegree(poly);
    if (d < 1 || d > 32) return 0;
    const uint64_t mask = (UINT64_C(1) << d) - 1;
    const uint64_t x = a & mask, y = b & mask;
    uint64_t prod = 0;
    for (int k = 0; k < d; ++k)
        if ((y >> k) & 1) prod ^= x << k;
    for (int k = 2 * d - 2; k >= d; --k)
        if ((prod >> k) & 1) prod ^= poly << (k - d);
    return (uint32_t)prod;
}

/* x^(8n) mod P by square and multiply: x^8 mod P is squared once per bit of
 * n, and multiplied in where the bit is set (64 steps at most). */
static inline uint32_t vekCRCXPow8n(uint64_t n, uint64_t poly) {
    const int d = vekCRCDegree(poly);
    if (d < 1 || d > 32) return 0;
    /* x mod P: x itself for d > 1; for d = 1, P = x + c leaves c. */
    uint32_t base = d > 1 ? 2u : (uint32_t)(poly & 1);
    base = vekCRCMulMod(base, base, poly); /* x^2 */
    base = vekCRCMulMod(base, base, poly); /* x^4 */
    base = vekCRCMulMod(base, base, poly); /* x^8 */
    uint32_t result = 1;                   /* x^0; d >= 1, so 1 is reduced */
    for (; n != 0; n >>= 1) {
        if (n & 1) result = vekCRCMulMod(result, base, poly);
        base = vekCRCMulMod(base, base, poly);
    }
    return result;
}

/* crc x^(8n) mod P: the register after n zero bytes, without its preset
 * contribution (CRC_c(n zeros) = c x^(8n) mod P). */
static inline uint32_t vekCRCShift(uint32_t crc, uint64_t n, uint64_t poly) {
    return vekCRCMulMod(crc, vekCRCXPow8n(n, poly), poly);
}

/* CRC_init(A || B) from crcA = CRC_init(A), crcB = CRC_init(B) and |B| =
 * lenB bytes (see above); init is taken modulo x^d like the library's. */
static inline uint32_t vekCRCCombine(uint32_t crcA, uint32_t crcB, uint64_t lenB, uint64_t poly, uint32_t init) {
    const int d = vekCRCDegree(poly);
    if (d < 1 || d > 32) return 0;
    const uint32_t mask = d == 32 ? 0xFFFFFFFFu : (UINT32_C(1) << d) - 1;
    return (vekCRCShift((crcA ^ init) & mask, lenB, poly) ^ crcB) & mask;
}

#ifdef __cplusplus
}
#endif

#endif /* VEKEZ4_COMBINE_H */
