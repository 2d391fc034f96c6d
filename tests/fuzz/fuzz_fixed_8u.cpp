// veksCRC16_8u, veksCRC24a_8u, veksCRC24b_8u, veksCRC24c_8u against the
// bit-serial reference, the message flush against an unreadable page after it
// or before it, with the feature answers and the error cases from the input.
//
// Input: [answers] [member | placement | case] [sentinel x4] message...
#include <cstdint>

#include "fuzz_common.h"
#include "support/fixed_exports.h"
#include "support/reference.h"
#include "vekez4.h"

namespace {

using Member = vektest::FixedExport;
const auto& kMembers = vektest::kFixedExports;
static_assert(sizeof(vektest::kFixedExports) / sizeof(Member) == 4, "a member for each of the selector's 2 bits");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vekfuzz;
    Input in(data, size);
    const char* answers = set_answers(in.u8());
    const uint8_t sel = in.u8();
    const uint32_t sentinel = in.u32();
    const Member& m = kMembers[sel & 3];
    const bool at_start = (sel >> 2) & 1;
    const int kind = sel >> 3;  // 0..29 a plain call; 30 a null pointer; 31 a length below 1
    const std::size_t n = in.rest_size() < kMaxMessage ? in.rest_size() : kMaxMessage;
    const uint8_t* src = place_read_only(in.rest(), n, at_start);

    uint32_t crc = sentinel;
    if (kind == 30) {
        const bool null_src = sentinel & 1;
        const int32_t len = static_cast<int32_t>(sentinel >> 1);  // any length: pointers are checked first
        const vekStatus st = null_src ? m.bytes(nullptr, len, &crc) : m.bytes(src, len, nullptr);
        if (st != vekStatusNullPointer || crc != sentinel)
            fail("%s(%s, len %d, %s): status %d, word 0x%08X", m.name, null_src ? "null" : "src", len,
                 null_src ? "pCRC" : "null", st, crc);
        return 0;
    }
    if (kind == 31 || n == 0) {
        const int32_t len = (sentinel & 1) != 0 ? 0 : static_cast<int32_t>(sentinel | 0x80000000u);  // 0 or < 0
        const vekStatus st = m.bytes(src, len, &crc);
        if (st != vekStatusBadLength || crc != sentinel)
            fail("%s(len %d): status %d, word 0x%08X", m.name, len, st, crc);
        return 0;
    }
    const vekStatus st = m.bytes(src, static_cast<int32_t>(n), &crc);
    const uint32_t want = vektest::ref_crc(src, n, m.poly);
    if (st != vekStatusOk || crc != want)
        fail("%s(len %zu, %s, %s): status %d, 0x%08X, reference 0x%08X", m.name, n,
             at_start ? "after a guard page" : "before a guard page", answers, st, crc, want);
    return 0;
}
