/* vekcore: the processor-feature query the CRC module imports.
 *
 * ownGetFeature(mask) answers non-zero when the feature named by the one bit
 * of mask is usable, zero otherwise.  The answers are fixed for the life of the
 * process, the call has no side effect, and any thread may call it. */
#ifndef VEKCORE_H
#define VEKCORE_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(VEKCORE_BUILDING)
#    define VEKCORE_API __declspec(dllexport)
#  elif defined(VEKCORE_NO_DLLIMPORT)
     /* A plain call: resolved by the import library's thunk, or by a
      * definition linked into the same image (the tests' double). */
#    define VEKCORE_API
#  else
#    define VEKCORE_API __declspec(dllimport)
#  endif
#else
#  define VEKCORE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define vekCpuClmul   0x800ULL        /* 128-bit carry-less multiply (PCLMULQDQ) */
#define vekCpuVpclmul 0x800000000ULL  /* 512-bit carry-less multiply (VPCLMULQDQ with AVX-512) */

VEKCORE_API int32_t ownGetFeature(uint64_t mask);

#ifdef __cplusplus
}
#endif

#endif /* VEKCORE_H */
