// veksCRC_8u: argument checks, choice of constants and of kernel.
//
// The common call, a built-in polynomial, costs little more than its kernel:
// the polynomial is found by builtin_slot's one hashed probe and one compare,
// only what the kernel needs lives across the feature query, and the kernel
// is reached by a tail jump.  A polynomial that is not built in leaves the
// export by a jump to its own path, which asks the query at the same point of
// the checks.
//
// What the kernel needs is kept across the query in the frame, one slot a
// value (api/query.h).  So init is kept apart from everything else: in a chain of
// calls each init is the previous CRC, and a length or entry packed with it
// would make the kernel's addresses and branches wait for that CRC.
#include "api/query.h"
#include "dispatch/dispatch.h"
#include "kernels/bitwise_kernel.h"
#include "kernels/gf2.h"
#include "kernels/records.h"
#include "vekcore.h"
#include "vekez4.h"

namespace vek {
namespace {

// A polynomial that is not built in and fails a check, or has no record: the
// query, then the checks in their order.
__attribute__((noinline)) vekStatus crc_checked(const uint8_t* pSrc, int32_t len, uint64_t poly,
                                                const vekCRCOptPoly* pOptPoly, uint32_t init, uint32_t* pCRC) {
    // Asked on every call that gets this far, whatever the polynomial.  The
    // answer picks one of the tier's two engines; each tier fills both with
    // code it can run, so a wrong "yes" never reaches a missing instruction.
    const bool wide = ownGetFeature(vekCpuVpclmul) != 0;
    const int d = gf2::degree_of(poly);
    if (!gf2::valid_degree(d)) return vekStatusBadPolyDegree;
    if (pOptPoly == nullptr) {
        ownCRCBitwise_8u(pSrc, len, poly, init, pCRC);
        return vekStatusNoOptPolyWarning;
    }
    if (pOptPoly->poly != poly) return vekStatusPolyMismatch;
    const KernelTable& kt = published_kernels();
    return (wide ? kt.crc : kt.crc_narrow)(pSrc, init, len, d, pOptPoly, pCRC);
}

// The engines behind a "no" for VPCLMULQDQ, out of line: the export reaches
// them by a jump, so its path on a "yes" selects nothing.  The arguments come
// in the kernel's order, a built-in entry's slot in place of the record.
__attribute__((noinline)) vekStatus crc_record_narrow(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t d,
                                                      const vekCRCOptPoly* pOptPoly, uint32_t* pCRC) {
    return published_kernels().crc_narrow(pSrc, init, len, d, pOptPoly, pCRC);
}
__attribute__((noinline)) vekStatus crc_builtin_narrow(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t width,
                                                       const BuiltinSlot* s, uint32_t* pCRC) {
    return published_kernels().builtin_narrow[s->entry](pSrc, init, len, width, nullptr, pCRC);
}

// A caller's record: when every check will pass (worked out before the query,
// which nothing of it can see), the kernel's arguments are kept across it.
// The length is checked here first, as the export checks it before the
// built-in path's query.
inline vekStatus crc_record(const uint8_t* pSrc, int32_t len, uint64_t poly, const vekCRCOptPoly* pOptPoly,
                            uint32_t init, uint32_t* pCRC) {
    if (len < 1) return vekStatusBadLength;
    int32_t d = gf2::degree_of(poly);
    if (!gf2::valid_degree(d) || pOptPoly == nullptr || pOptPoly->poly != poly)
        return crc_checked(pSrc, len, poly, pOptPoly, init, pCRC);
    if (__builtin_expect(!feature_keeping(vekCpuVpclmul, pSrc, pCRC, pOptPoly, init, len, d), 0))
        return crc_record_narrow(pSrc, init, len, d, pOptPoly, pCRC);
    return published_kernels().crc(pSrc, init, len, d, pOptPoly, pCRC);
}

inline vekStatus crc_generic_8u(const uint8_t* pSrc, int32_t len, uint64_t poly, const vekCRCOptPoly* pOptPoly,
                                uint32_t init, uint32_t* pCRC) {
    if (pSrc == nullptr || pCRC == nullptr) return vekStatusNullPointer;
    const BuiltinSlot* s = &builtin_slot(poly);
    if (__builtin_expect(s->poly != poly, 0)) return crc_record(pSrc, len, poly, pOptPoly, init, pCRC);
    if (len < 1) return vekStatusBadLength;
    // A built-in polynomial: its kernels, its width, pOptPoly not read.
    if (__builtin_expect(!feature_keeping(vekCpuVpclmul, pSrc, pCRC, s, init, len), 0))
        return crc_builtin_narrow(pSrc, init, len, s->width, s, pCRC);
    return published_kernels().builtin[s->entry](pSrc, init, len, s->width, nullptr, pCRC);
}

}  // namespace
}  // namespace vek

extern "C" VEK_API vekStatus VEK_CALL veksCRC_8u(const uint8_t* pSrc, int32_t len, uint64_t poly,
                                                 const vekCRCOptPoly* pOptPoly, uint32_t init, uint32_t* pCRC) {
    return vek::crc_generic_8u(pSrc, len, poly, pOptPoly, init, pCRC);
}
