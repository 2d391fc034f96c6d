// veksCRC_8u: argument checks, choice of constants and of kernel.
#include "dispatch/dispatch.h"
#include "kernels/bitwise_kernel.h"
#include "kernels/gf2.h"
#include "kernels/records.h"
#include "vekcore.h"
#include "vekez4.h"

namespace vek {
namespace {

inline vekStatus crc_generic_8u(const uint8_t* pSrc, int32_t len, uint64_t poly, const vekCRCOptPoly* pOptPoly,
                                uint32_t init, uint32_t* pCRC) {
    if (pSrc == nullptr || pCRC == nullptr) return vekStatusNullPointer;
    if (len < 1) return vekStatusBadLength;
    // Asked on every call that gets this far, whatever the polynomial.  The
    // answer picks one of the tier's two engines; each tier fills both with
    // code it can run, so a wrong "yes" never reaches a missing instruction.
    const bool wide = ownGetFeature(vekCpuVpclmul) != 0;
    const KernelTable& kt = kernels();

    const int d = gf2::degree_of(poly);
    if (const int e = builtin_entry(poly); e >= 0)  // constants built in; pOptPoly is not read
        return (wide ? kt.builtin[e] : kt.builtin_narrow[e])(pSrc, init, len, d, nullptr, pCRC);
    if (!gf2::valid_degree(d)) return vekStatusBadPolyDegree;
    if (pOptPoly == nullptr) {
        ownCRCBitwise_8u(pSrc, len, poly, init, pCRC);
        return vekStatusNoOptPolyWarning;
    }
    if (pOptPoly->poly != poly) return vekStatusPolyMismatch;
    return (wide ? kt.crc : kt.crc_narrow)(pSrc, init, len, d, pOptPoly, pCRC);
}

}  // namespace
}  // namespace vek

extern "C" VEK_API vekStatus VEK_CALL veksCRC_8u(const uint8_t* pSrc, int32_t len, uint64_t poly,
                                                 const vekCRCOptPoly* pOptPoly, uint32_t init, uint32_t* pCRC) {
    return vek::crc_generic_8u(pSrc, len, poly, pOptPoly, init, pCRC);
}
