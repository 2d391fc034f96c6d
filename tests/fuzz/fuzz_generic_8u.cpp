// veksCRC_8u against the bit-serial reference: a random polynomial of degree
// 8, 16, 24 or 32 with no record (status 53), with its own record from
// veksGenCRCOptPoly_8u (0) or with one made for another polynomial (-5); the
// seven built-in polynomials, which never read the record (it may even point
// at an unreadable page); polynomials of other degrees (-228); random init,
// bits above the degree included (they do not count); the null pointer and
// length cases.  Message and record lie read-only against unreadable pages.
//
// Input: [answers] [polynomial kind | placement] [record kind | case]
//        [poly x8] [init x4] [other x8] message...
#include <algorithm>
#include <cstdint>

#include "fuzz_common.h"
#include "support/known_answers.h"
#include "support/reference.h"
#include "vekez4.h"

namespace {

using vektest::kBuiltInPolys;
bool builtin(uint64_t poly) { return vektest::is_built_in(poly); }
bool valid_degree(int d) { return d == 8 || d == 16 || d == 24 || d == 32; }

// A polynomial of degree d with random lower terms.
uint64_t with_degree(int d, uint64_t bits) {
    return (uint64_t{1} << d) | (bits & ((uint64_t{1} << d) - 1));
}

// A record made by the generator, in read-only memory that ends at an
// unreadable page, or the address of that page itself.
struct Records {
    vektest::GuardedRegion region{sizeof(vekCRCOptPoly)};
    const vekCRCOptPoly* make(uint64_t poly) {
        region.writable();
        auto* r = reinterpret_cast<vekCRCOptPoly*>(region.at_end(sizeof(vekCRCOptPoly)));
        if (veksGenCRCOptPoly_8u(poly, r) != vekStatusOk) vekfuzz::fail("veksGenCRCOptPoly_8u(0x%llX) failed",
                                                                        static_cast<unsigned long long>(poly));
        region.read_only();
        return r;
    }
    const vekCRCOptPoly* unreadable() {
        return reinterpret_cast<const vekCRCOptPoly*>(region.at_end(0));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vekfuzz;
    static Records records;
    Input in(data, size);
    const char* answers = set_answers(in.u8());
    const uint8_t pk = in.u8(), rk = in.u8();
    const uint64_t bits = in.u64();
    const uint32_t init = in.u32();
    const uint64_t other_bits = in.u64();

    uint64_t poly;
    switch (pk & 7) {
        case 0: case 1: case 2: case 3: poly = with_degree(8 * ((pk & 7) + 1), bits); break;
        case 4: case 5: poly = kBuiltInPolys[bits % 7]; break;
        case 6: {  // any other degree, or no degree at all
            const int d = static_cast<int>(bits % 65) - 1;
            poly = d < 0 ? 0 : with_degree(d, bits >> 7);
            if (valid_degree(d)) poly = uint64_t{1} << 63 | poly;
            break;
        }
        default: poly = bits; break;
    }
    const bool at_start = (pk >> 3) & 1;
    const int d = vektest::ref_degree(poly);
    const std::size_t n = std::min(in.rest_size(), kMaxMessage);
    const uint8_t* src = place_read_only(in.rest(), n, at_start);

    // The record: none, its own, one for another polynomial of a valid degree,
    // or an unreadable address where it will not be read.
    const vekCRCOptPoly* rec = nullptr;
    const char* rec_name = "none";
    const int rkind = rk & 3;
    if (rkind == 1 && valid_degree(d)) {
        rec = records.make(poly);
        rec_name = "its own";
    } else if (rkind == 2) {
        uint64_t other = with_degree(8 * static_cast<int>((other_bits & 3) + 1), other_bits >> 2);
        if (other == poly) other ^= 1;
        rec = records.make(other);
        rec_name = "another polynomial's";
    } else if (rkind == 3 && builtin(poly)) {
        rec = records.unreadable();
        rec_name = "unreadable";
    }

    const int kase = rk >> 2;  // 0..60 a plain call; 61, 62 a null pointer; 63 a length below 1
    const uint8_t* pSrc = kase == 61 ? nullptr : src;
    const bool null_crc = kase == 62;
    int32_t len = static_cast<int32_t>(n);
    if (kase == 63 || n == 0) len = (init & 1) != 0 ? 0 : static_cast<int32_t>(init | 0x80000000u);

    vekStatus want;
    if (pSrc == nullptr || null_crc) want = vekStatusNullPointer;
    else if (len < 1) want = vekStatusBadLength;
    else if (builtin(poly)) want = vekStatusOk;
    else if (!valid_degree(d)) want = vekStatusBadPolyDegree;
    else if (rec == nullptr) want = vekStatusNoOptPolyWarning;
    else if (rec->poly != poly) want = vekStatusPolyMismatch;
    else want = vekStatusOk;

    const uint32_t sentinel = ~init ^ 0x5A5A5A5Au;
    uint32_t crc = sentinel;
    const vekStatus st = veksCRC_8u(pSrc, len, poly, rec, init, null_crc ? nullptr : &crc);
    const bool written = want == vekStatusOk || want == vekStatusNoOptPolyWarning;
    const uint32_t want_crc = written ? vektest::ref_crc(src, n, poly, init) : sentinel;
    if (st != want || crc != want_crc)
        fail("CRC_8u(%s, len %d, poly 0x%llX, record %s, init 0x%08X, %s; %s): status %d (want %d), word 0x%08X "
             "(want 0x%08X)",
             pSrc ? (at_start ? "after a guard page" : "before a guard page") : "null", len,
             static_cast<unsigned long long>(poly), rec_name, init, null_crc ? "null" : "pCRC", answers, st, want, crc,
             want_crc);
    return 0;
}
