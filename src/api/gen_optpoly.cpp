// veksGenCRCOptPoly_8u: the constant record of a caller's polynomial.
#include "kernels/gf2.h"
#include "kernels/records.h"
#include "vekez4.h"

extern "C" VEK_API vekStatus VEK_CALL veksGenCRCOptPoly_8u(uint64_t poly, vekCRCOptPoly* pOptPoly) {
    if (pOptPoly == nullptr) return vekStatusNullPointer;
    // The degree is the highest set bit of all 64; the lower coefficients are
    // not examined (x^8 alone is a valid, if useless, polynomial).
    if (!vek::gf2::valid_degree(vek::gf2::degree_of(poly))) return vekStatusBadPolyDegree;
    vek::fill_opt_poly(poly, *pOptPoly);
    return vekStatusOk;
}
