// veksGenCRCOptPoly_8u against an independent computation of every field:
// poly as passed, mu = floor(x^64 / P') by schoolbook division, k[i] =
// x^(e_i) mod P' by square-and-multiply (P' = poly * x^(32 - d)); degrees
// other than 8, 16, 24, 32 give -228 and a null record -8.  The record ends at
// an unreadable page, and no byte of its page other than the three fields
// (not the 4 bytes of padding at its end either) may change.
//
// Input: [answers] [kind] [fill] [poly x8]
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_common.h"
#include "support/reference.h"
#include "vekez4.h"

namespace {

bool valid_degree(int d) { return d == 8 || d == 16 || d == 24 || d == 32; }

// e_0 = 64; e_i = 64 i + 32 for i = 1..16 (folding by 128 i bits); 2016, 2080
// (folding by 2048 bits).
uint64_t exponent(int i) { return i == 0 ? 64 : i <= 16 ? 64 * i + 32 : i == 17 ? 2016 : 2080; }

struct Page {
    vektest::GuardedRegion region{1};
    const std::size_t span = region.capacity();
    std::vector<uint8_t> want = std::vector<uint8_t>(span);
    uint8_t* base() { return region.at_start(span); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vekfuzz;
    static Page page;
    Input in(data, size);
    set_answers(in.u8());
    const uint8_t kind = in.u8(), fill = in.u8();
    uint64_t poly = in.u64();
    switch (kind & 7) {
        case 0: case 1: case 2: case 3: {  // degree 8, 16, 24, 32 with random lower terms
            const int d = 8 * ((kind & 7) + 1);
            poly = (uint64_t{1} << d) | (poly & ((uint64_t{1} << d) - 1));
            break;
        }
        case 4: poly = uint64_t{1} << (8 * ((poly & 3) + 1)); break;  // x^d alone
        default: break;                                               // any 64 bits
    }
    for (std::size_t i = 0; i < page.span; ++i) page.want[i] = page.base()[i] = static_cast<uint8_t>(fill + 37 * i);
    const std::size_t at = page.span - sizeof(vekCRCOptPoly);
    auto* rec = reinterpret_cast<vekCRCOptPoly*>(page.base() + at);
    const bool null_rec = (kind >> 3) == 31;

    const int d = vektest::ref_degree(poly);
    const vekStatus want = null_rec ? vekStatusNullPointer : valid_degree(d) ? vekStatusOk : vekStatusBadPolyDegree;
    if (want == vekStatusOk) {
        // The fields at their public offsets; the rest of the page stays as filled.
        uint8_t* w = page.want.data() + at;
        const uint64_t pprime = poly << (32 - d);
        const uint64_t mu = vektest::ref_x64_quotient(pprime);
        std::memcpy(w + offsetof(vekCRCOptPoly, poly), &poly, 8);
        std::memcpy(w + offsetof(vekCRCOptPoly, mu), &mu, 8);
        for (int i = 0; i < 19; ++i) {
            const uint32_t k = static_cast<uint32_t>(vektest::ref_xpow_mod(exponent(i), pprime));
            std::memcpy(w + offsetof(vekCRCOptPoly, k) + 4 * i, &k, 4);
        }
    }
    const vekStatus st = veksGenCRCOptPoly_8u(poly, null_rec ? nullptr : rec);
    if (st != want || std::memcmp(page.base(), page.want.data(), page.span) != 0) {
        std::size_t diff = 0;
        while (diff < page.span && page.base()[diff] == page.want[diff]) ++diff;
        fail("GenCRCOptPoly_8u(0x%llX, %s): status %d (want %d), first differing byte %zd of the record: 0x%02X "
             "(want 0x%02X)",
             static_cast<unsigned long long>(poly), null_rec ? "null" : "record", st, want,
             static_cast<std::ptrdiff_t>(diff) - static_cast<std::ptrdiff_t>(at),
             diff < page.span ? page.base()[diff] : 0, diff < page.span ? page.want[diff] : 0);
    }
    return 0;
}
