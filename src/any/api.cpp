// The companion's exports: argument checks, then the model's path.
#include <cstring>

#include "any/bitrows.h"
#include "any/catalogue.h"
#include "any/model.h"
#include "any/run.h"
#include "vekany.h"

namespace vek::any {
namespace {

// Checks the arguments of the exported C functions, then hands the work to the kernel entry that
// the model record's path selects. A record is filled once, from parameters or from a catalogue
// name, into memory the caller owns, and the CRC calls then only read it. A streaming CRC runs
// start, update, finish through a state that keeps a pointer to the record, so the record must
// outlive the state. Bad pointers and lengths are reported before any result is written; the
// bit-row calls can still stop part-way on a bad value.
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// s equals [a, a + n) with ASCII case ignored.
bool same_name(const char* s, const char* a, std::size_t n) {
    // A shorter s fails at its own NUL, so nothing beyond its terminator is read and s[n] is
    // reached only after n matches.
    for (std::size_t i = 0; i < n; ++i)
        if (s[i] == '\0' || ascii_upper(s[i]) != ascii_upper(a[i])) return false;
    return s[n] == '\0';
}

// Calls f(name, length, model) for every name, the catalogue's then its
// aliases, model by model, until f returns true.
template <class F>
bool each_name(F&& f) {
    for (int i = 0; i < kCatalogueCount; ++i) {
        const CatalogueModel& c = kCatalogue[i];
        if (f(c.name, std::strlen(c.name), c)) return true;
        // The aliases lie end to end, so strlen + 1 steps over one and its NUL: in "AB\0C\0\0" the
        // starts are 0 and 3, and the empty string at 5 ends the list.
        for (const char* a = c.aliases; *a != '\0'; a += std::strlen(a) + 1)
            if (f(a, std::strlen(a), c)) return true;
    }
    return false;
}

vekStatus check_model(int32_t width, uint64_t poly, uint64_t init, uint64_t xorout) {
    // This test comes first because width_mask shifts by the width, which must be in range.
    if (width < 3 || width > 64) return vekStatusBadWidth;
    // Parameters are given without the x^width term: at width 8 the mask is 0xFF, so poly 0x107 is
    // refused and 0x07 accepted. At width 64 no high bits remain and every value passes.
    const uint64_t high = ~width_mask(width);
    if ((poly & high) != 0 || (init & high) != 0 || (xorout & high) != 0) return vekStatusValueTooWide;
    return vekStatusOk;
}

}  // namespace
}  // namespace vek::any

using namespace vek::any;

extern "C" {

VEKA_API vekStatus vekaGenModel_8u(int32_t width, uint64_t poly, uint64_t init, int32_t refin, int32_t refout,
                                   uint64_t xorout, vekaModel* pModel) {
    if (pModel == nullptr) return vekStatusNullPointer;
    if (const vekStatus st = check_model(width, poly, init, xorout); st != vekStatusOk) return st;
    // Any nonzero refin or refout counts as true; the record stores exactly 0 or 1, which its
    // later usability check relies on.
    fill_model(width, poly, init, refin != 0, refout != 0, xorout, *pModel);
    return vekStatusOk;
}

VEKA_API vekStatus vekaGenModelByName_8u(const char* pName, vekaModel* pModel) {
    if (pName == nullptr || pModel == nullptr) return vekStatusNullPointer;
    const CatalogueModel* found = nullptr;
    // The first match wins, and an alias yields the parameters of the model that carries it.
    each_name([&](const char* a, std::size_t n, const CatalogueModel& c) {
        if (!same_name(pName, a, n)) return false;
        found = &c;
        return true;
    });
    if (found == nullptr) return vekStatusUnknownName;
    fill_model(found->width, found->poly, found->init, found->refin, found->refout, found->xorout, *pModel);
    return vekStatusOk;
}

// Counts aliases as well as names by walking the same sequence as vekaGetCatalogue, so the indices
// valid there are 0 to count - 1.
VEKA_API vekStatus vekaGetCatalogueCount(int32_t* pCount) {
    if (pCount == nullptr) return vekStatusNullPointer;
    int32_t n = 0;
    each_name([&](const char*, std::size_t, const CatalogueModel&) {
        ++n;
        return false;
    });
    *pCount = n;
    return vekStatusOk;
}

VEKA_API vekStatus vekaGetCatalogue(int32_t idx, vekaCatalogueEntry* pEntry) {
    if (pEntry == nullptr) return vekStatusNullPointer;
    int32_t i = 0;
    vekaCatalogueEntry e{};
    const bool found = idx >= 0 && each_name([&](const char* a, std::size_t, const CatalogueModel& c) {
        // The index runs over names and aliases together: a first model with two aliases takes 0,
        // 1 and 2. For an alias the entry holds the alias first and the model's main name second.
        if (i++ != idx) return false;
        e = vekaCatalogueEntry{a, c.name, c.width, c.refin, c.refout, c.poly, c.init, c.xorout, c.check, c.residue};
        return true;
    });
    if (!found) return vekStatusUnknownName;
    *pEntry = e;
    return vekStatusOk;
}

VEKA_API vekStatus vekaCRC_8u(const uint8_t* pSrc, int64_t len, const vekaModel* pModel, uint64_t* pCRC) {
    // The entries first: their acquiring load would otherwise make the
    // record's path be read twice.
    const AnyKernels& e = any_entries();
    if (pSrc == nullptr || pModel == nullptr || pCRC == nullptr) return vekStatusNullPointer;
    // A length of zero is accepted. path_index masks the path to 0..7, so the table lookup stays
    // in bounds even for a record not yet checked.
    if (len < 0) return vekStatusBadLength;
    // The entry checks the record (run.h's crc_on: one entry per path).
    return e.crc[path_index(*pModel)](pSrc, len, *pModel, pCRC);
}

VEKA_API vekStatus vekaCRCStart(const vekaModel* pModel, vekaState* pState) {
    if (pModel == nullptr || pState == nullptr) return vekStatusNullPointer;
    if (!usable(pModel)) return vekStatusBadWidth;
    // Only the pointer is kept, so the record must stay in place and unchanged until the last
    // finish.
    pState->model = pModel;
    pState->reg = start(*pModel);
    return vekStatusOk;
}

VEKA_API vekStatus vekaCRCUpdate_8u(const uint8_t* pSrc, int64_t len, vekaState* pState) {
    const AnyKernels& e = any_entries();
    if (pSrc == nullptr || pState == nullptr || pState->model == nullptr) return vekStatusNullPointer;
    if (len < 0) return vekStatusBadLength;
    // Unlike the one-shot entries, the update entries expect a record already found usable.
    if (!usable(pState->model)) return vekStatusBadWidth;
    // The register is advanced in place, so successive calls act as one run over the joined pieces
    // and must follow message order.
    return e.update[path_index(*pState->model)](pSrc, len, *pState->model, &pState->reg);
}

// The state is only read, so more updates may follow and the result is then the CRC of the bytes
// so far.
VEKA_API vekStatus vekaCRCFinish(const vekaState* pState, uint64_t* pCRC) {
    if (pState == nullptr || pState->model == nullptr || pCRC == nullptr) return vekStatusNullPointer;
    if (!usable(pState->model)) return vekStatusBadWidth;
    *pCRC = finish(*pState->model, pState->reg);
    return vekStatusOk;
}

VEKA_API vekStatus vekaCRCCombine(uint64_t crcA, uint64_t crcB, int64_t len2, const vekaModel* pModel,
                                  uint64_t* pCRC) {
    if (pModel == nullptr || pCRC == nullptr) return vekStatusNullPointer;
    if (len2 < 0) return vekStatusBadLength;
    if (!usable(pModel)) return vekStatusBadWidth;
    const vekaModel& m = *pModel;
    const int w = m.width;
    const uint64_t mask = width_mask(w);
    // In the catalogue's register (refin = false form): a register S run over
    // B gives S * x^(8|B|) + R0(B), R0 the run from zero; so from the
    // registers rA and rB (= init * x^(8|B|) + R0(B)),
    //   r(A || B) = rB + (rA + init) * x^(8|B|)   mod P.
    const auto reg_of = [&](uint64_t crc) {
        // Undoes the output steps in reverse order; the mask drops any bits the caller passed
        // above the width.
        const uint64_t v = (crc ^ m.xorout) & mask;
        return m.refout ? reflect(v, w) : v;
    };
    // Addition here is XOR. For len2 = 5, bits 0 and 2 are set, so a is multiplied by x^8 and
    // x^32, together x^40. A zero stays zero, which lets the loop stop early, and 63 powers cover
    // every non-negative len2.
    uint64_t a = reg_of(crcA) ^ m.init;
    // x^(8 len2) = product of x^(8 * 2^k) over the set bits k of len2.
    for (int k = 0; k < 63 && a != 0; ++k)
        if ((static_cast<uint64_t>(len2) >> k) & 1) a = mul_mod(a, m.x8n[k], m.poly, w);
    const uint64_t r = reg_of(crcB) ^ a;
    *pCRC = (m.refout ? reflect(r, w) : r) ^ m.xorout;
    return vekStatusOk;
}

VEKA_API vekStatus vekaCRC_1u(const uint8_t* pSrc, int64_t firstBit, int64_t bitLen, const vekaModel* pModel,
                              uint64_t* pCRC) {
    if (pSrc == nullptr || pModel == nullptr || pCRC == nullptr) return vekStatusNullPointer;
    if (bitLen < 0) return vekStatusBadLength;
    // Written as a subtraction so that the test itself cannot overflow; it keeps firstBit + bitLen
    // within int64_t.
    if (firstBit < 0 || firstBit > INT64_MAX - bitLen) return vekStatusBadBitOffset;
    if (!usable(pModel)) return vekStatusBadWidth;
    const vekaModel& m = *pModel;
    uint64_t reg = start(m);
    const uint8_t* p = pSrc + firstBit / 8;
    int64_t left = bitLen;
    if (const int off = static_cast<int>(firstBit % 8); off != 0 && left > 0) {
        // Takes the rest of the first byte or fewer if the message ends inside it. With firstBit =
        // 13 and bitLen = 20, off is 5 and k is 3; 17 bits remain, run as two whole bytes and one
        // final bit.
        const int k = left < 8 - off ? static_cast<int>(left) : 8 - off;
        reg = bits_run(m, reg, *p++, off, k);
        left -= k;
    }
    reg = run(m, reg, p, left / 8);
    p += left / 8;
    // The last byte is read only when bits remain, since p may otherwise point just past the data.
    if (const int r = static_cast<int>(left % 8); r != 0) reg = bits_run(m, reg, *p, 0, r);
    *pCRC = finish(m, reg);
    return vekStatusOk;
}

VEKA_API vekStatus vekaCRCBatch_8u(const uint8_t* pBase, int64_t stride, int64_t len, int32_t count,
                                   const vekaModel* pModel, uint64_t* pCRC) {
    if (pBase == nullptr || pModel == nullptr || pCRC == nullptr) return vekStatusNullPointer;
    if (len < 0 || count < 0) return vekStatusBadLength;
    if (!usable(pModel)) return vekStatusBadWidth;
    const CrcEntry crc = any_entries().crc[path_index(*pModel)];
    // The status of each call is dropped because the record was checked above. Offsets wrap as
    // unsigned addresses, so a negative stride walks backwards.
    for (int32_t i = 0; i < count; ++i) crc(batch_message(pBase, stride, i), len, *pModel, pCRC + i);
    return vekStatusOk;
}

VEKA_API vekStatus vekaCRCList_8u(const uint8_t* const* ppSrc, const int64_t* pLen, int32_t count,
                                  const vekaModel* pModel, uint64_t* pCRC) {
    if (ppSrc == nullptr || pLen == nullptr || pModel == nullptr || pCRC == nullptr) return vekStatusNullPointer;
    if (count < 0) return vekStatusBadLength;
    // Every message checked before any result is written.
    for (int32_t i = 0; i < count; ++i)
        if (ppSrc[i] == nullptr) return vekStatusNullPointer;
    // A separate pass, so a null pointer anywhere in the list is reported ahead of a negative
    // length, even one at an earlier index.
    for (int32_t i = 0; i < count; ++i)
        if (pLen[i] < 0) return vekStatusBadLength;
    if (!usable(pModel)) return vekStatusBadWidth;
    const CrcEntry crc = any_entries().crc[path_index(*pModel)];
    for (int32_t i = 0; i < count; ++i) crc(ppSrc[i], pLen[i], *pModel, pCRC + i);
    return vekStatusOk;
}

}  // extern "C"

extern "C" VEKA_API vekStatus vekaCRCBitRows_1u(const uint8_t* pBits, int64_t stride, int64_t bitLen, int32_t count,
                                                const vekaModel* pModel, uint64_t* pCRC) {
    if (pBits == nullptr || pModel == nullptr || pCRC == nullptr) return vekStatusNullPointer;
    if (bitLen < 0 || count < 0) return vekStatusBadLength;
    if (!usable(pModel)) return vekStatusBadWidth;
    // On failure the rows before the bad one already have their CRCs in pCRC.
    if (!bit_rows(*pModel, pBits, stride, bitLen, count, pCRC)) return vekStatusBadBitValue;
    return vekStatusOk;
}

extern "C" VEKA_API vekStatus vekaCRCAttachBitRows_1u(const uint8_t* pBits, int64_t stride, int64_t bitLen,
                                                      int32_t count, const vekaModel* pModel, uint8_t* pDst,
                                                      int64_t dstStride) {
    if (pBits == nullptr || pModel == nullptr || pDst == nullptr) return vekStatusNullPointer;
    if (bitLen < 0 || count < 0) return vekStatusBadLength;
    if (!usable(pModel)) return vekStatusBadWidth;
    // Each destination row takes bitLen + width bytes: 100 bits with a 24-bit CRC fill 124. When
    // rows are extended in place, the stride must leave that room, or one row's CRC overwrites the
    // start of the next before it is read.
    if (!attach_bit_rows(*pModel, pBits, stride, bitLen, count, pDst, dstStride)) return vekStatusBadBitValue;
    return vekStatusOk;
}
