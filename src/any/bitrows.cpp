// The CRCs of rows of one-bit-per-byte values: each row packed into bytes in
// the model's input order and run as bytes.
#include "any/bitrows.h"

#include <cstring>

#include "any/model.h"
#include "any/run.h"

namespace vek::any {
namespace {

// Eight bytes b_0..b_7 of 0 or 1 (b_0 first in memory, loaded little-endian)
// into one byte in the model's input order.  Multiplying by sum 2^(9m) moves
// b_k to bit 63 - k of the product with nothing else in the top byte (the
// partial sums below it occupy disjoint bits, so no carry reaches it): b_0 is
// then the byte's most significant bit, which refin = false reads first; for
// refin = true, which reads the least significant bit first, it is reflected.
// `bad` collects every bit that a 0 or a 1 lacks.
inline uint8_t pack8(const uint8_t* bits, bool refin, uint64_t& bad) {
    uint64_t w;
    std::memcpy(&w, bits, 8);
    bad |= w & 0xFEFEFEFEFEFEFEFEu;
    const auto msb_first = static_cast<uint8_t>((w * 0x8040201008040201u) >> 56);
    return refin ? static_cast<uint8_t>(reflect(msb_first, 8)) : msb_first;
}

// take groups of eight into bytes, eight bytes assembled into one store.
void pack_piece(const uint8_t* bits, int64_t take, bool refin, uint8_t* packed, uint64_t& bad) {
    int64_t j = 0;
    if (!refin) {
        for (; j + 8 <= take; j += 8) {
            uint64_t word = 0;
            for (int k = 0; k < 8; ++k) word |= uint64_t{pack8(bits + 8 * (j + k), false, bad)} << (8 * k);
            std::memcpy(packed + j, &word, 8);
        }
    }
    for (; j < take; ++j) packed[j] = pack8(bits + 8 * j, refin, bad);
}

// The register after a row of one-bit-per-byte values, in one pass over the
// row (which is read once: a batch of long rows comes from the last-level
// cache or memory, where a separate checking pass doubled the time): whole
// groups of eight packed into a stack buffer, kBitPiece bits at a time, and
// run as bytes; the last n % 8 bits one by one.  False for a byte other than
// 0 or 1.
constexpr int64_t kBitPiece = 8 * 1024;

bool bit_row(const vekaModel& m, const uint8_t* bits, int64_t n, uint64_t& out) {
    uint8_t packed[kBitPiece / 8];
    uint64_t reg = start(m), bad = 0;
    const bool refin = m.refin != 0;
    while (n >= 8) {
        const int64_t take = (n < kBitPiece ? n : kBitPiece) / 8;
        pack_piece(bits, take, refin, packed, bad);
        if (bad != 0) return false;
        reg = run(m, reg, packed, take);
        bits += 8 * take;
        n -= 8 * take;
    }
    // The tail in bit positions 0..n-1 of one byte, in the model's order.
    uint8_t last = 0;
    for (int64_t i = 0; i < n; ++i) {
        bad |= bits[i] & 0xFEu;
        last = static_cast<uint8_t>(last | (bits[i] & 1) << (refin ? i : 7 - i));
    }
    if (bad != 0) return false;
    if (n > 0) reg = bits_run(m, reg, last, 0, static_cast<int>(n));
    out = finish(m, reg);
    return true;
}

}  // namespace

bool bit_rows(const vekaModel& m, const uint8_t* base, int64_t stride, int64_t n, int32_t count, uint64_t* out) {
    for (int32_t i = 0; i < count; ++i)
        if (!bit_row(m, batch_message(base, stride, i), n, out[i])) return false;
    return true;
}

}  // namespace vek::any
