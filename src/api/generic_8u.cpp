// veksCRC_8u: argument checks, choice of constants and of kernel.
//
// The common call, a built-in polynomial, costs little more than its kernel:
// the polynomial is found by builtin_entry's one hashed probe, only what that
// path needs lives across the feature query, and the kernel is reached by a
// tail jump.  Every other polynomial leaves for a path of its
// own before the query, which it asks there at the same point of the checks.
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
    const KernelTable& kt = kernels();
    return (wide ? kt.crc : kt.crc_narrow)(pSrc, init, len, d, pOptPoly, pCRC);
}

// A caller's record: when every check will pass (worked out before the query,
// which nothing of it can see), only the source, the destination, the length
// with init and the record live across the query; the degree is the record's
// polynomial's, which equals poly.
__attribute__((noinline)) vekStatus crc_record(const uint8_t* pSrc, int32_t len, uint64_t poly,
                                               const vekCRCOptPoly* pOptPoly, uint32_t init, uint32_t* pCRC) {
    const KernelTable* t = g_kernels.load(std::memory_order_acquire);
    if (t == nullptr || !gf2::valid_degree(gf2::degree_of(poly)) || pOptPoly == nullptr || pOptPoly->poly != poly)
        return crc_checked(pSrc, len, poly, pOptPoly, init, pCRC);
    const uint64_t len_init = (uint64_t{static_cast<uint32_t>(len)} << 32) | init;
    const bool wide = ownGetFeature(vekCpuVpclmul) != 0;
    return (wide ? t->crc : t->crc_narrow)(pSrc, static_cast<uint32_t>(len_init), static_cast<int32_t>(len_init >> 32),
                                           gf2::degree_of(pOptPoly->poly), pOptPoly, pCRC);
}

vekStatus crc_generic_8u(const uint8_t* pSrc, int32_t len, uint64_t poly, const vekCRCOptPoly* pOptPoly,
                         uint32_t init, uint32_t* pCRC);

// The first call of the process: publish the tier's table, then start over.
__attribute__((noinline, cold)) vekStatus first_call(const uint8_t* pSrc, int32_t len, uint64_t poly,
                                                     const vekCRCOptPoly* pOptPoly, uint32_t init, uint32_t* pCRC) {
    resolve_kernels();
    return crc_generic_8u(pSrc, len, poly, pOptPoly, init, pCRC);
}

inline vekStatus crc_generic_8u(const uint8_t* pSrc, int32_t len, uint64_t poly, const vekCRCOptPoly* pOptPoly,
                                uint32_t init, uint32_t* pCRC) {
    if (pSrc == nullptr || pCRC == nullptr) return vekStatusNullPointer;
    if (len < 1) return vekStatusBadLength;
    const int e = builtin_entry(poly);
    if (e < 0) return crc_record(pSrc, len, poly, pOptPoly, init, pCRC);
    if (g_kernels.load(std::memory_order_acquire) == nullptr) return first_call(pSrc, len, poly, pOptPoly, init, pCRC);
    // Constants built in: pOptPoly is not read.  Across the query live only
    // the source, the destination, the length with init, and the entry; the
    // table, published before, is loaded again after it.
    const uint64_t len_init = (uint64_t{static_cast<uint32_t>(len)} << 32) | init;
    const bool wide = ownGetFeature(vekCpuVpclmul) != 0;
    const KernelTable& kt = *g_kernels.load(std::memory_order_acquire);
    return (wide ? kt.builtin[e] : kt.builtin_narrow[e])(pSrc, static_cast<uint32_t>(len_init),
                                                         static_cast<int32_t>(len_init >> 32),
                                                         kModuleBuiltins[e].width, nullptr, pCRC);
}

}  // namespace
}  // namespace vek

extern "C" VEK_API vekStatus VEK_CALL veksCRC_8u(const uint8_t* pSrc, int32_t len, uint64_t poly,
                                                 const vekCRCOptPoly* pOptPoly, uint32_t init, uint32_t* pCRC) {
    return vek::crc_generic_8u(pSrc, len, poly, pOptPoly, init, pCRC);
}
