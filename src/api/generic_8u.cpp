// veksCRC_8u: argument checks, choice of constants and of kernel.
#include "dispatch/dispatch.h"
#include "kernels/bitwise_kernel.h"
#include "kernels/gf2.h"
#include "kernels/records.h"
#include "vekcore.h"
#include "vekez4.h"

namespace vek {
namespace {

// T10-DIF has kernels with its constants built in.
constexpr uint64_t kPoly18BB7 = 0x18BB7;
static_assert(crcOptPolyTable[2].poly == kPoly18BB7, "entry 2 is the polynomial of the built-in kernels");

inline vekStatus crc_generic_8u(const uint8_t* pSrc, int32_t len, uint64_t poly, const vekCRCOptPoly* pOptPoly,
                                uint32_t init, uint32_t* pCRC) {
    if (pSrc == nullptr || pCRC == nullptr) return vekStatusNullPointer;
    if (len < 1) return vekStatusBadLength;
    // Asked on every call that gets this far, whatever the polynomial.  The
    // answer picks a slot of the tier's table; each tier fills both slots with
    // code it can run, so a wrong "yes" never reaches a missing instruction.
    const bool wide = ownGetFeature(vekCpuVpclmul) != 0;
    const KernelTable& kt = kernels();

    if (poly == kPoly18BB7) return (wide ? kt.crc18BB7 : kt.crc18BB7_narrow)(pSrc, init, len, 16, nullptr, pCRC);
    const int d = gf2::degree_of(poly);
    if (const vekCRCOptPoly* rec = builtin_record(poly))  // pOptPoly is not read
        return (wide ? kt.crc : kt.crc_narrow)(pSrc, init, len, d, rec, pCRC);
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
