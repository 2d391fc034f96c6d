/* The per-row loops of vekez4's batch calls, so that a 2-D array costs one
 * call from Python.  Loaded with ctypes; it links nothing: the library's
 * veksCRC_8u comes in as a function pointer, so this file builds wherever a C
 * compiler is (CMake, or setuptools for pip) without knowing where the library
 * lies.  Plain C99, no Python headers. */
#include <stdint.h>
#include <string.h>

typedef int32_t (*vek_generic_fn)(const uint8_t* src, int32_t len, uint64_t poly, const void* rec, uint32_t init,
                                  uint32_t* crc);

/* CRCs of `rows` rows of `len` bytes, row r at base + r * stride, each from
 * the register preset `init` (a row of length 0 gives init itself).  Returns 0
 * or the first negative status, at which it stops. */
int32_t vekez4_batch_rows(vek_generic_fn fn, const uint8_t* base, int64_t rows, int64_t stride, int32_t len,
                          uint64_t poly, const void* rec, uint32_t init, uint32_t* out) {
    for (int64_t r = 0; r < rows; ++r) {
        if (len == 0) {
            out[r] = init;
            continue;
        }
        const int32_t s = fn(base + r * stride, len, poly, rec, init, &out[r]);
        if (s < 0) return s;
    }
    return 0;
}

/* Bit blocks: rows of `nbits` bytes each 0 or 1 (a_0 first), packed into
 * `scratch` (at least ceil(nbits / 8) bytes) behind (-nbits) mod 8 zero bits,
 * so that a_(nbits-1) is bit 0 of the last byte, and their CRC from a zero
 * register, whose value leading zeros do not change.  Returns 0, the first
 * negative status, or 1 if a byte other than 0 or 1 was found (out is then
 * incomplete). */
int32_t vekez4_batch_bit_rows(vek_generic_fn fn, const uint8_t* base, int64_t rows, int64_t stride, int64_t nbits,
                              uint64_t poly, const void* rec, uint8_t* scratch, uint32_t* out) {
    const int64_t nbytes = (nbits + 7) / 8;
    const int pad = (int)((8 - nbits % 8) % 8);
    for (int64_t r = 0; r < rows; ++r) {
        const uint8_t* bits = base + r * stride;
        uint64_t bad = 0;
        int64_t i = 0, j = 0;
        if (pad != 0) { /* the first byte holds 8 - pad bits */
            unsigned v = 0;
            for (; i < 8 - pad; ++i) {
                bad |= bits[i] & 0xFEu;
                v = v << 1 | bits[i];
            }
            scratch[j++] = (uint8_t)v;
        }
        /* Eight bytes b_0 .. b_7 of 0 or 1, loaded little-endian: times
         * sum 2^(9m) puts b_k at bit 63 - k and nothing else in the top byte,
         * the partial sums below it occupying disjoint bits (no carry). */
        for (; j < nbytes; ++j, i += 8) {
            uint64_t w;
            memcpy(&w, bits + i, 8);
            bad |= w & UINT64_C(0xFEFEFEFEFEFEFEFE);
            scratch[j] = (uint8_t)((w * UINT64_C(0x8040201008040201)) >> 56);
        }
        if (bad != 0) return 1;
        if (nbytes == 0) {
            out[r] = 0;
            continue;
        }
        const int32_t s = fn(scratch, (int32_t)nbytes, poly, rec, 0, &out[r]);
        if (s < 0) return s;
    }
    return 0;
}
