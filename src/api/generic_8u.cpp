// veksCRC_8u: argument checks, choice of constants and of kernel.
//
// The common call, a built-in polynomial, costs little more than its kernel:
// the polynomial is found by builtin_slot's one hashed probe and one compare,
// only what the kernel needs lives across the feature query, and the kernel
// is reached by a tail jump.  The export itself keeps no stack frame: it jumps
// to the path of its polynomial, built-in or not, which asks the query at the
// same point of the checks.
//
// Across the query, init is kept apart from everything else: in a chain of
// calls each init is the previous CRC, and a length or entry packed with it
// would make the kernel's addresses and branches wait for that CRC.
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

// A caller's record: when every check will pass (worked out before the query,
// which nothing of it can see), the source, the destination, init, the record
// and the length with the degree in one register live across the query.
__attribute__((noinline)) vekStatus crc_record(const uint8_t* pSrc, int32_t len, uint64_t poly,
                                               const vekCRCOptPoly* pOptPoly, uint32_t init, uint32_t* pCRC) {
    const int d = gf2::degree_of(poly);
    if (!gf2::valid_degree(d) || pOptPoly == nullptr || pOptPoly->poly != poly)
        return crc_checked(pSrc, len, poly, pOptPoly, init, pCRC);
    const uint64_t len_degree = uint64_t{static_cast<uint32_t>(len)} | (uint64_t{static_cast<uint32_t>(d)} << 32);
    const bool wide = __builtin_expect(ownGetFeature(vekCpuVpclmul) != 0, 1);
    const KernelTable& kt = published_kernels();
    return (wide ? kt.crc : kt.crc_narrow)(pSrc, init, static_cast<int32_t>(len_degree),
                                           static_cast<int32_t>(len_degree >> 32), pOptPoly, pCRC);
}

// A built-in polynomial, found in slot s: its kernels, its width, pOptPoly not
// read.  The arguments come in the kernel's order, so that the registers they
// are restored to after the query are the kernel's.
__attribute__((noinline)) vekStatus crc_builtin(const uint8_t* pSrc, uint32_t init, int32_t len,
                                                const BuiltinSlot* s, uint32_t* pCRC) {
    const bool wide = __builtin_expect(ownGetFeature(vekCpuVpclmul) != 0, 1);
    const KernelTable& kt = published_kernels();
    const int32_t e = s->entry;
    return (wide ? kt.builtin[e] : kt.builtin_narrow[e])(pSrc, init, len, s->width, nullptr, pCRC);
}

inline vekStatus crc_generic_8u(const uint8_t* pSrc, int32_t len, uint64_t poly, const vekCRCOptPoly* pOptPoly,
                                uint32_t init, uint32_t* pCRC) {
    if (pSrc == nullptr || pCRC == nullptr) return vekStatusNullPointer;
    if (len < 1) return vekStatusBadLength;
    const BuiltinSlot* s = &builtin_slot(poly);
    if (__builtin_expect(s->poly != poly, 0)) return crc_record(pSrc, len, poly, pOptPoly, init, pCRC);
    return crc_builtin(pSrc, init, len, s, pCRC);
}

}  // namespace
}  // namespace vek

extern "C" VEK_API vekStatus VEK_CALL veksCRC_8u(const uint8_t* pSrc, int32_t len, uint64_t poly,
                                                 const vekCRCOptPoly* pOptPoly, uint32_t init, uint32_t* pCRC) {
    return vek::crc_generic_8u(pSrc, len, poly, pOptPoly, init, pCRC);
}
