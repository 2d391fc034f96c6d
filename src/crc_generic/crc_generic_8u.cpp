// veksCRC_8u: argument checks, choice of constants and of kernel.
#include "common/constants.h"
#include "core/dispatch.h"
#include "crc_generic/bitwise_kernel.h"
#include "crc_generic/optpoly.h"
#include "vekcore.h"
#include "vekez4.h"

namespace vek {
namespace {

// T10-DIF has kernels with its constants built in.
constexpr uint64_t kPoly18BB7 = 0x18BB7;
static_assert(crcOptPolyTable[2].poly == kPoly18BB7, "entry 2 is the polynomial of the built-in kernels");

// The built-in record of poly, or null.  Entry 2 is never handed out: its
// polynomial goes to the kernels of its own.
const vekCRCOptPoly* builtin_record(uint64_t poly) {
    for (const vekCRCOptPoly& r : crcOptPolyTable)
        if (r.poly == poly && r.poly != kPoly18BB7) return &r;
    return nullptr;
}

vekStatus crc_generic_8u(const uint8_t* pSrc, int32_t len, uint64_t poly, const vekCRCOptPoly* pOptPoly,
                         uint32_t init, uint32_t* pCRC) {
    if (pSrc == nullptr || pCRC == nullptr) return vekStatusNullPointer;
    if (len < 1) return vekStatusBadLength;
    const int d = gf2::degree_of(poly);
    // Asked on every call that gets this far, whatever the polynomial; the
    // 512-bit slots of a build without VPCLMULQDQ hold its 128-bit kernels,
    // so a wrong "yes" never reaches an instruction the processor lacks.
    const bool wide = ownGetFeature(vekCpuVpclmul) != 0;
    const KernelTable& kt = kernels();

    if (poly == kPoly18BB7) {
        (wide ? kt.fold18BB7_512 : kt.fold18BB7_128)(pSrc, init, len, 16, nullptr, pCRC);
        return vekStatusOk;
    }
    if (const vekCRCOptPoly* rec = builtin_record(poly)) {  // pOptPoly is not read
        (wide ? kt.fold512 : kt.fold128)(pSrc, init, len, d, rec, pCRC);
        return vekStatusOk;
    }
    if (!gf2::valid_degree(d)) return vekStatusBadPolyDegree;
    if (pOptPoly == nullptr) {
        ownCRCBitwise_8u(pSrc, len, poly, init, pCRC);
        return vekStatusNoOptPolyWarning;
    }
    if (pOptPoly->poly != poly) return vekStatusPolyMismatch;
    (wide ? kt.fold512 : kt.fold128)(pSrc, init, len, d, pOptPoly, pCRC);
    return vekStatusOk;
}

}  // namespace
}  // namespace vek

extern "C" VEK_API vekStatus VEK_CALL veksCRC_8u(const uint8_t* pSrc, int32_t len, uint64_t poly,
                                                 const vekCRCOptPoly* pOptPoly, uint32_t init, uint32_t* pCRC) {
    return vek::crc_generic_8u(pSrc, len, poly, pOptPoly, init, pCRC);
}
