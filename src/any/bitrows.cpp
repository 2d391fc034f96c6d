// The CRCs of rows of one-bit-per-byte values: each row packed into bytes in
// the model's input order by the tier's packer and run as bytes.
#include "any/bitrows.h"

#include <cstring>

#include "any/dispatch.h"
#include "any/model.h"
#include "any/run.h"

namespace vek::any {
namespace {

// The register after a row of one-bit-per-byte values, in one pass over the
// row (which is read once: a batch of long rows comes from the last-level
// cache or memory, where a separate checking pass doubled the time): whole
// groups of eight packed by the tier's packer into a stack buffer, kBitPiece
// bits at a time, and run as bytes while the buffer is in the first-level
// cache; the last n % 8 bits one by one.  False for a byte other than 0 or 1.
// A piece of 2 KiB holds a whole row of up to 16384 bits: one run each.
// With a copy destination (other than the row itself), each piece is copied
// there just after its packing, from the first-level cache: the row still
// crosses memory once, and the copy costs its writes alone.
constexpr int64_t kBitPiece = 16 * 1024;

bool bit_row(const vekaModel& m, PackBitsFn pack, const uint8_t* bits, int64_t n, uint64_t& out,
             uint8_t* copy = nullptr) {
    uint8_t packed[kBitPiece / 8];
    uint64_t reg = start(m);
    const bool refin = m.refin != 0;
    if (copy == bits) copy = nullptr;  // in place: the bits are already there
    while (n >= 8) {
        const int64_t take = (n < kBitPiece ? n : kBitPiece) / 8;
        if (!pack(bits, take, refin, packed)) return false;
        reg = run(m, reg, packed, take);
        if (copy != nullptr) {
            std::memmove(copy, bits, static_cast<std::size_t>(8 * take));
            copy += 8 * take;
        }
        bits += 8 * take;
        n -= 8 * take;
    }
    if (copy != nullptr && n > 0) std::memmove(copy, bits, static_cast<std::size_t>(n));
    // The tail in bit positions 0..n-1 of one byte, in the model's order.
    uint8_t last = 0, bad = 0;
    for (int64_t i = 0; i < n; ++i) {
        bad = static_cast<uint8_t>(bad | (bits[i] & 0xFEu));
        last = static_cast<uint8_t>(last | (bits[i] & 1) << (refin ? i : 7 - i));
    }
    if (bad != 0) return false;
    if (n > 0) reg = bits_run(m, reg, last, 0, static_cast<int>(n));
    out = finish(m, reg);
    return true;
}

}  // namespace

bool bit_rows(const vekaModel& m, const uint8_t* base, int64_t stride, int64_t n, int32_t count, uint64_t* out) {
    const PackBitsFn pack = any_kernels().pack_bits;
    for (int32_t i = 0; i < count; ++i)
        if (!bit_row(m, pack, batch_message(base, stride, i), n, out[i])) return false;
    return true;
}

bool attach_bit_rows(const vekaModel& m, const uint8_t* base, int64_t stride, int64_t n, int32_t count, uint8_t* dst,
                     int64_t dst_stride) {
    const PackBitsFn pack = any_kernels().pack_bits;
    const int w = m.width;
    for (int32_t i = 0; i < count; ++i) {
        // The destination row by the sources' address arithmetic.
        uint8_t* row = const_cast<uint8_t*>(batch_message(dst, dst_stride, i));
        uint64_t crc = 0;
        if (!bit_row(m, pack, batch_message(base, stride, i), n, crc, row)) return false;
        // Bit k of the attached field: the CRC's bit w-1-k when the model
        // sends its register highest first (refout = 0), bit k otherwise.
        uint8_t* field = row + n;
        for (int k = 0; k < w; ++k) field[k] = static_cast<uint8_t>((crc >> (m.refout != 0 ? k : w - 1 - k)) & 1);
    }
    return true;
}

}  // namespace vek::any
