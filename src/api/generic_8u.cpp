// veksCRC_8u: argument checks, choice of constants and of kernel.
//
// The common call, a built-in polynomial, costs little more than its kernel:
// the polynomial is found by builtin_slot's one hashed probe and one compare,
// only what the kernel needs lives across the feature query, and the kernel
// is reached by a tail jump.  A polynomial that is not built in leaves the
// export by a jump to its own path, which asks the query at the same point of
// the checks.
//
// What the kernel needs is kept across the query in volatile locals: each is
// stored once before the call and loaded once after it, straight into the
// kernel's argument register.  Held in callee-saved registers instead, every
// one would cost a push, a pop and two moves, and the caller's registers
// would be saved and restored around the kernel's start.  No local's address
// escapes, so the kernel is still reached by a tail jump once the frame is
// dropped.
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

// The engines behind a "no" for VPCLMULQDQ, out of line: the export reaches
// them by a jump, so its path on a "yes" selects nothing.  The arguments come
// in the kernel's order, a built-in entry's slot in place of its width.
__attribute__((noinline)) vekStatus crc_record_narrow(const uint8_t* pSrc, uint32_t init, int32_t len, int32_t d,
                                                      const vekCRCOptPoly* pOptPoly, uint32_t* pCRC) {
    return published_kernels().crc_narrow(pSrc, init, len, d, pOptPoly, pCRC);
}
__attribute__((noinline)) vekStatus crc_builtin_narrow(const uint8_t* pSrc, uint32_t init, int32_t len,
                                                       const BuiltinSlot* s, uint32_t* pCRC) {
    return published_kernels().builtin_narrow[s->entry](pSrc, init, len, s->width, nullptr, pCRC);
}

// A caller's record: when every check will pass (worked out before the query,
// which nothing of it can see), the kernel's arguments are kept across it.
// The length is checked here first, as the export checks it before the
// built-in path's query.
inline vekStatus crc_record(const uint8_t* pSrc, int32_t len, uint64_t poly, const vekCRCOptPoly* pOptPoly,
                            uint32_t init, uint32_t* pCRC) {
    if (len < 1) return vekStatusBadLength;
    const int d = gf2::degree_of(poly);
    if (!gf2::valid_degree(d) || pOptPoly == nullptr || pOptPoly->poly != poly)
        return crc_checked(pSrc, len, poly, pOptPoly, init, pCRC);
    const uint8_t* volatile kept_src = pSrc;
    uint32_t* volatile kept_crc = pCRC;
    const vekCRCOptPoly* volatile kept_rec = pOptPoly;
    volatile uint32_t kept_init = init;
    volatile int32_t kept_len = len;
    volatile int32_t kept_degree = d;
    if (__builtin_expect(ownGetFeature(vekCpuVpclmul) == 0, 0))
        return crc_record_narrow(kept_src, kept_init, kept_len, kept_degree, kept_rec, kept_crc);
    return published_kernels().crc(kept_src, kept_init, kept_len, kept_degree, kept_rec, kept_crc);
}

inline vekStatus crc_generic_8u(const uint8_t* pSrc, int32_t len, uint64_t poly, const vekCRCOptPoly* pOptPoly,
                                uint32_t init, uint32_t* pCRC) {
    if (pSrc == nullptr || pCRC == nullptr) return vekStatusNullPointer;
    const BuiltinSlot* s = &builtin_slot(poly);
    if (__builtin_expect(s->poly != poly, 0)) return crc_record(pSrc, len, poly, pOptPoly, init, pCRC);
    if (len < 1) return vekStatusBadLength;
    // A built-in polynomial: its kernels, its width, pOptPoly not read.
    const uint8_t* volatile kept_src = pSrc;
    uint32_t* volatile kept_crc = pCRC;
    const BuiltinSlot* volatile kept_slot = s;
    volatile uint32_t kept_init = init;
    volatile int32_t kept_len = len;
    if (__builtin_expect(ownGetFeature(vekCpuVpclmul) == 0, 0))
        return crc_builtin_narrow(kept_src, kept_init, kept_len, kept_slot, kept_crc);
    const BuiltinSlot* slot = kept_slot;
    return published_kernels().builtin[slot->entry](kept_src, kept_init, kept_len, slot->width, nullptr, kept_crc);
}

}  // namespace
}  // namespace vek

extern "C" VEK_API vekStatus VEK_CALL veksCRC_8u(const uint8_t* pSrc, int32_t len, uint64_t poly,
                                                 const vekCRCOptPoly* pOptPoly, uint32_t init, uint32_t* pCRC) {
    return vek::crc_generic_8u(pSrc, len, poly, pOptPoly, init, pCRC);
}
