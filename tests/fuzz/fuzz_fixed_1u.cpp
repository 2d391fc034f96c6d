// veksCRC16_1u, veksCRC24a_1u, veksCRC24b_1u, veksCRC24c_1u against the
// reference by bit positions: srcBitOffset, dstBitOffset and the window end
// from the input, offsets of 8 and more included.  The window bytes lie
// read-only against an unreadable page after or before them, the field's bytes
// likewise in a page of their own whose every other byte must keep its value.
//
// Input: [answers] [member | placements] [src offset] [dst offset] [end | case]
//        [fill] [extra x4] window bytes...
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz_common.h"
#include "support/fixed_exports.h"
#include "support/reference.h"
#include "vekez4.h"

namespace {

using Member = vektest::FixedExport;
const auto& kMembers = vektest::kFixedExports;
static_assert(sizeof(vektest::kFixedExports) / sizeof(Member) == 4, "a member for each of the selector's 2 bits");

// Mostly 0..7; sometimes 8..71; sometimes anything up to 2^31 - 1.
int32_t offset(uint8_t b, uint32_t extra) {
    if (b < 0xC0) return b & 7;
    if (b < 0xF0) return 8 + (b & 63);
    return static_cast<int32_t>(extra & 0x7FFFFFFF);
}

// The field as the header states it for an offset of 8 or more:
// W = (CRC << offset) mod 2^32 goes into the bytes an offset of 1 to 7 takes
// (w/8 + 1 of them), the first and the last ORed, those between stored.
void write_wide_offset(uint8_t* dst, int32_t off, int w, uint32_t crc) {
    const uint32_t word = off >= 32 ? 0 : static_cast<uint32_t>(static_cast<uint64_t>(crc) << off);
    const int last = w / 8;
    for (int i = 0; i <= last; ++i) {
        const uint8_t b = static_cast<uint8_t>(word >> (8 * i));
        dst[i] = (i == 0 || i == last) ? static_cast<uint8_t>(dst[i] | b) : b;
    }
}

// One page between unreadable ones, every byte compared after each call.
struct Destination {
    vektest::GuardedRegion region{1};
    const std::size_t span = region.capacity();
    std::vector<uint8_t> want = std::vector<uint8_t>(span);
    uint8_t* base() { return region.at_start(span); }
    void fill(uint8_t seed) {
        uint32_t x = seed * 0x9E3779B9u + 1;
        for (std::size_t i = 0; i < span; ++i) {
            x = x * 1664525u + 1013904223u;
            want[i] = base()[i] = static_cast<uint8_t>(x >> 24);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vekfuzz;
    static Destination dst;
    Input in(data, size);
    const char* answers = set_answers(in.u8());
    const uint8_t sel = in.u8();
    const uint8_t sb = in.u8(), db = in.u8(), eb = in.u8(), fill = in.u8();
    const uint32_t extra = in.u32();
    const Member& m = kMembers[sel & 3];
    const bool src_at_start = (sel >> 2) & 1, dst_at_start = (sel >> 3) & 1;
    const std::size_t n = std::min(in.rest_size(), kMaxMessage);
    const uint8_t* src = place_read_only(in.rest(), n, src_at_start);

    int32_t srcOff = offset(sb, extra), dstOff = offset(db, extra >> 7);
    // Window end: inside the last byte (k = 1..8 of its bits), or an error case.
    const int kase = eb >> 3;
    int32_t bitLen = n == 0 ? 0 : static_cast<int32_t>(8 * (n - 1) + (eb & 7) + 1);
    dst.fill(fill);
    const int field = m.width / 8 + (dstOff != 0 ? 1 : 0);
    uint8_t* pDst = dst_at_start ? dst.base() : dst.base() + dst.span - field;

    vekStatus want = vekStatusOk;
    const uint8_t* pSrc = src;
    uint8_t* pd = pDst;
    switch (kase) {
        case 28: pSrc = nullptr; want = vekStatusNullPointer; break;  // before any other check
        case 29: pd = nullptr; want = vekStatusNullPointer; break;
        case 30: bitLen = (extra & 1) != 0 ? 0 : static_cast<int32_t>(extra | 0x80000000u); break;
        case 31:
            if (extra & 1) srcOff = static_cast<int32_t>(extra | 0x80000000u);
            if (extra & 2) dstOff = static_cast<int32_t>((extra >> 2) | 0x80000000u);
            if (srcOff >= 0 && dstOff >= 0) dstOff = -1;
            break;
        default: break;
    }
    if (want == vekStatusOk && bitLen < 1) want = vekStatusBadLength;
    if (want == vekStatusOk && (srcOff < 0 || dstOff < 0)) want = vekStatusBadBitOffset;

    uint32_t crc = 0;
    if (want == vekStatusOk) {
        // Byte 0 keeps bits srcBitOffset..7, none of them from 8 on; later bytes are whole.
        crc = vektest::ref_crc_bits(src, std::min(srcOff, 8), bitLen, m.poly);
        uint8_t* w = dst.want.data() + (pDst - dst.base());
        if (dstOff < 8)
            vektest::ref_write_field(w, dstOff, m.width, crc);
        else
            write_wide_offset(w, dstOff, m.width, crc);
    }
    const vekStatus st = m.bits(pSrc, srcOff, pd, dstOff, bitLen);
    if (st != want || std::memcmp(dst.base(), dst.want.data(), dst.span) != 0) {
        const std::size_t at = static_cast<std::size_t>(pDst - dst.base());
        std::size_t first_diff = 0;
        while (first_diff < dst.span && dst.base()[first_diff] == dst.want[first_diff]) ++first_diff;
        fail("%s(%s, srcBitOffset %d, %s, dstBitOffset %d, bitLen %d; %zu bytes %s, field at byte %zu of the page, "
             "%s): status %d (want %d), crc 0x%06X, first differing byte %zu: 0x%02X (want 0x%02X)",
             m.name, pSrc ? "src" : "null", srcOff, pd ? "dst" : "null", dstOff, bitLen, n,
             src_at_start ? "after a guard page" : "before a guard page", at, answers, st, want, crc, first_diff,
             first_diff < dst.span ? dst.base()[first_diff] : 0, first_diff < dst.span ? dst.want[first_diff] : 0);
    }
    return 0;
}
