/* The per-row loop of vekez4's crc_rows, so that a 2-D array costs one call
 * from Python (the bit-array functions and vekez4.Crc use the companion
 * library's own batch calls).  Loaded with ctypes; it links nothing: the library's
 * veksCRC_8u comes in as a function pointer, so this file builds wherever a C
 * compiler is (CMake, or setuptools for pip) without knowing where the library
 * lies.  Plain C99, no Python headers. */
#include <stdint.h>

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
