// The companion library against the bit-serial reference of
// tests/companion/reference.h: a random model (any width 3..64, either bit
// order, refout free), a tier the input chooses (forced when this processor
// runs it), and one call: one-shot, streaming in three pieces, combine, a bit
// window, a batch or a batch of one-bit-per-byte rows.  Bad widths and too-wide values must be refused with
// their status.  The message lies read-only against an unreadable page.
//
// Input: [tier] [width] [orders | op] [poly x8] [init x8] [xorout x8]
//        [a x4] [b x4] message...
#include <algorithm>
#include <cstdint>
#include <vector>

#include "any/dispatch.h"
#include "companion/reference.h"
#include "dispatch/tiers.h"
#include "fuzz_common.h"
#include "vekany.h"

namespace {

uint64_t ref_window(const vektest::Model& m, const uint8_t* p, int64_t first, int64_t len) {
    vektest::RefCrc c(m);
    c.window(p, first, len);
    return c.value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vekfuzz;
    Input in(data, size);
    const std::size_t tier = in.u8() % vek::kTierCount;
    const int width = in.u8() % 70;  // 64..69 and 0..2 are bad widths
    const uint8_t ops = in.u8();
    const uint64_t poly = in.u64(), init = in.u64(), xorout = in.u64();
    const uint32_t a = in.u32(), b = in.u32();
    const std::size_t n = std::min(in.rest_size(), std::size_t{1} << 16);
    const uint8_t* src = place_read_only(in.rest(), n, (ops >> 7) & 1);

    if (!vek::any::any_force_tier_for_testing(tier)) vek::any::any_reset_tier_for_testing();

    // Values wider than the width are refused; otherwise the model is made.
    vekaModel rec;
    const bool wide_ok = (ops >> 6) & 1;
    const uint64_t mask = vektest::mask_of(width < 1 ? 1 : (width > 64 ? 64 : width));
    const uint64_t p = wide_ok ? poly : poly & mask, i = wide_ok ? init : init & mask,
                   x = wide_ok ? xorout : xorout & mask;
    const bool refin = ops & 1, refout = (ops >> 1) & 1;
    const vekStatus st = vekaGenModel_8u(width, p, i, refin, refout, x, &rec);
    if (width < 3 || width > 64) {
        if (st != vekStatusBadWidth) fail("width %d: status %d", width, st);
        return 0;
    }
    if ((p | i | x) & ~mask) {
        if (st != vekStatusValueTooWide) fail("too wide: status %d", st);
        return 0;
    }
    if (st != vekStatusOk) fail("width %d: status %d", width, st);
    const vektest::Model m{width, p, i, refin, refout, x};

    uint64_t got = 0, want = 0;
    switch ((ops >> 2) & 7) {
        case 0: case 1:
            vekaCRC_8u(src, static_cast<int64_t>(n), &rec, &got);
            want = vektest::ref_crc(m, src, n);
            break;
        case 2: {  // streaming: pieces [0, c1), [c1, c2), [c2, n)
            const std::size_t c1 = n ? a % (n + 1) : 0, c2 = std::max(c1, n ? std::size_t{b % (n + 1)} : 0);
            vekaState s;
            vekaCRCStart(&rec, &s);
            vekaCRCUpdate_8u(src, static_cast<int64_t>(c1), &s);
            vekaCRCUpdate_8u(src + c1, static_cast<int64_t>(c2 - c1), &s);
            vekaCRCUpdate_8u(src + c2, static_cast<int64_t>(n - c2), &s);
            vekaCRCFinish(&s, &got);
            want = vektest::ref_crc(m, src, n);
            break;
        }
        case 3: {
            const std::size_t c = n ? a % (n + 1) : 0;
            uint64_t ca = 0, cb = 0;
            vekaCRC_8u(src, static_cast<int64_t>(c), &rec, &ca);
            vekaCRC_8u(src + c, static_cast<int64_t>(n - c), &rec, &cb);
            vekaCRCCombine(ca, cb, static_cast<int64_t>(n - c), &rec, &got);
            want = vektest::ref_crc(m, src, n);
            break;
        }
        case 4: case 5: {
            const int64_t bits = static_cast<int64_t>(n) * 8;
            const int64_t first = bits ? a % (bits + 1) : 0, len = bits - first ? b % (bits - first + 1) : 0;
            if (vekaCRC_1u(src, first, len, &rec, &got) != vekStatusOk) fail("window status");
            want = ref_window(m, src, first, len);
            break;
        }
        case 7: {  // rows of one-bit-per-byte values: the message's bytes, or (bit 5) their low bits
            std::vector<uint8_t> v(src, src + n);
            if ((ops >> 5) & 1)
                for (auto& x : v) x &= 1;
            const uint8_t* rows = place_read_only(v.data(), n, (ops >> 7) & 1);
            const int32_t count = static_cast<int32_t>(a % 9);
            const std::size_t len = n ? b % (n + 1) : 0;
            const std::size_t stride = count > 1 ? (n - len) / static_cast<std::size_t>(count - 1) : 0;
            uint64_t out[9];
            std::fill(out, out + 9, uint64_t{0x5A5A5A5A5A5A5A5A});
            const vekStatus rs =
                vekaCRCBitRows_1u(rows, static_cast<int64_t>(stride), static_cast<int64_t>(len), count, &rec, out);
            // The same rows attached: each row, then its CRC's bits in the
            // model's output order.
            const std::size_t w = static_cast<std::size_t>(m.width), row_out = len + w;
            std::vector<uint8_t> attached(static_cast<std::size_t>(count) * row_out + 1, 0xA5);
            const vekStatus as = vekaCRCAttachBitRows_1u(rows, static_cast<int64_t>(stride), static_cast<int64_t>(len),
                                                         count, &rec, attached.data(), static_cast<int64_t>(row_out));
            if (as != rs) fail("attached rows status %d, bit rows %d", as, rs);
            if (attached.back() != 0xA5) fail("attached rows: written past the last row");
            // Row k's CRC, or no value at the first row holding another byte:
            // the call stops there, the results before it written, none after.
            for (int32_t k = 0; k < count; ++k) {
                const uint8_t* row = rows + k * stride;
                const uint8_t* att = attached.data() + static_cast<std::size_t>(k) * row_out;
                if (std::any_of(row, row + len, [](uint8_t x) { return x > 1; })) {
                    if (rs != vekStatusBadBitValue) fail("bit rows: row %d holds a bad value, status %d", k, rs);
                    const uint8_t* end = attached.data() + static_cast<std::size_t>(count) * row_out;
                    if (std::any_of(att + row_out, end, [](uint8_t x) { return x != 0xA5; }))
                        fail("attached rows: written after row %d", k);
                    for (int32_t j = k; j < count; ++j)
                        if (out[j] != 0x5A5A5A5A5A5A5A5Au) fail("bit rows: result %d written after row %d", j, k);
                    return 0;
                }
                vektest::RefCrc ref(m);
                for (std::size_t q = 0; q < len; ++q) ref.bit(row[q]);
                if (out[k] != ref.value())
                    fail("bit rows %d of %d, %zu bits, tier %s: %llx, want %llx", k, count, len,
                         vek::any::any_tier_name(), static_cast<unsigned long long>(out[k]),
                         static_cast<unsigned long long>(ref.value()));
                if (!std::equal(row, row + len, att)) fail("attached row %d: its bits differ", k);
                for (std::size_t q = 0; q < w; ++q)
                    if (att[len + q] != ((ref.value() >> (m.refout ? q : w - 1 - q)) & 1))
                        fail("attached row %d: CRC bit %zu", k, q);
            }
            if (rs != vekStatusOk) fail("bit rows status %d", rs);
            return 0;
        }
        default: {  // a batch of count messages of len bytes at stride
            const int32_t count = static_cast<int32_t>(a % 9);
            const std::size_t len = n ? b % (n + 1) : 0;
            const std::size_t stride = count > 1 ? (n - len) / static_cast<std::size_t>(count - 1) : 0;
            uint64_t out[9];
            if (vekaCRCBatch_8u(src, static_cast<int64_t>(stride), static_cast<int64_t>(len), count, &rec, out) !=
                vekStatusOk)
                fail("batch status");
            for (int32_t k = 0; k < count; ++k) {
                const uint64_t r = vektest::ref_crc(m, src + k * stride, len);
                if (out[k] != r) fail("batch %d of %d: %llx, want %llx", k, count,
                                      static_cast<unsigned long long>(out[k]), static_cast<unsigned long long>(r));
            }
            return 0;
        }
    }
    if (got != want)
        fail("width %d poly %llx init %llx refin %d refout %d xorout %llx op %d n %zu tier %s: %llx, want %llx",
             width, static_cast<unsigned long long>(p), static_cast<unsigned long long>(i), refin, refout,
             static_cast<unsigned long long>(x), (ops >> 2) & 7, n, vek::any::any_tier_name(),
             static_cast<unsigned long long>(got), static_cast<unsigned long long>(want));
    return 0;
}
