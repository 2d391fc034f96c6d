// A bit window's CRC and the write of its destination field as one kernel,
// so that the bit-window exports end by jumping to it instead of calling the
// window kernel and writing the field after its return.  The folding tiers
// build their field slots in make_table() (fold.h) on write_field below; the
// table-driven tier completes its table with with_window_fields(): every
// window slot gets a field-writing slot built on it, which the compiler sees
// through, so the window body, the window's bounds and masks and the field's
// stores are one function.  Plain scalar code; the window bodies come from
// the tier.
//
// Offsets of 8 or more name no position of the first byte.  They are taken as
// exact multiplication by 2^offset, truncated to the width of the mask or of
// W, for every count (no shift is ever evaluated with a count beyond its
// type): a srcBitOffset of 8 or more clears all of byte 0, and a dstBitOffset
// of 32 or more makes W = 0, which the store/OR rule writes as it writes any W
// (stored bytes become 0, ORed bytes keep their value).
#ifndef VEK_KERNELS_WINDOW_FIELD_H
#define VEK_KERNELS_WINDOW_FIELD_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "kernels/builtins.h"
#include "kernels/kernel_table.h"
#include "vekez4.h"

namespace vek {

// The window's n = ceil(bitLen / 8) bytes, for bitLen = 1 .. 2^31 - 1 (at
// most 2^28, and bitLen + 7 still fits 32 unsigned bits).
constexpr int32_t window_bytes(int32_t bitLen) {
    return static_cast<int32_t>((static_cast<uint32_t>(bitLen) + 7u) >> 3);
}
// (0xFF << s) mod 2^8: bits s..7 of byte 0 stay (none for s >= 8).
constexpr uint8_t first_byte_mask(int32_t s) { return static_cast<uint8_t>(0xFFu << (s < 8 ? s : 8)); }
// 2^k - 1 for k = bitLen % 8 = 1..7: bits 0..k-1 of the last byte stay; k = 0
// keeps it whole.  Both are 0xFF >> ((8 - k) mod 8), and (8 - k) mod 8 is
// (-bitLen) mod 8, taken in unsigned arithmetic.
constexpr uint8_t last_byte_mask(int32_t bitLen) {
    return static_cast<uint8_t>(0xFFu >> ((0u - static_cast<uint32_t>(bitLen)) & 7u));
}

// The low N bytes of v at dst, little-endian, in stores of 1, 2 or 4 bytes
// (three as two and one: a copy of an odd size may become a library call).
template <std::size_t N>
inline void store_low_bytes(uint8_t* dst, uint32_t v) {
    static_assert(N >= 1 && N <= 4, "at most a word");
    if constexpr (N == 3) {
        store_low_bytes<2>(dst, v);
        dst[2] = static_cast<uint8_t>(v >> 16);
    } else {
        std::memcpy(dst, &v, N);
    }
}

// The field rule of WindowFieldFn for a CRC of W bits (below 2^W).  W is
// crc << min(offset, 40) taken in 64 bits: no bit of crc < 2^24 is lost, and
// every offset of 32 or more leaves nothing in the low 32 bits.  The partly
// covered bytes are read back and merged before one store of the field's
// bytes, which x86-64 holds little-endian as the field wants.
template <int W>
inline void write_field(uint8_t* dst, int32_t dstBitOffset, uint32_t crc) {
    static_assert(W == 16 || W == 24, "fields of whole bytes plus an edge");
    constexpr std::size_t whole = W / 8;
    if (dstBitOffset == 0) {  // the common field: the CRC's bytes as they are
        store_low_bytes<whole>(dst, crc);
        return;
    }
    const int shift = dstBitOffset < 40 ? dstBitOffset : 40;
    const auto word = static_cast<uint32_t>(uint64_t{crc} << shift);
    const uint32_t merged = word | dst[0] | (uint32_t{dst[whole]} << (8 * whole));
    store_low_bytes<whole + 1>(dst, merged);
}

// Window's CRC of the bit window, with the field of W bits written after it:
// flattened into one body, so the window kernel's code is inlined here
// whatever its size (it is a table slot of its own as well, which would keep
// it out of line).  The folding tiers build their field slots themselves
// (fold.h), so that their longest windows write the field at the end of the
// out-of-line loop.
template <WindowFn Window, int W>
__attribute__((flatten)) vekStatus window_field(const uint8_t* pSrc, int32_t srcBitOffset, uint8_t* pDst,
                                                int32_t dstBitOffset, int32_t bitLen) {
    write_field<W>(pDst, dstBitOffset,
                   Window(pSrc, window_bytes(bitLen), first_byte_mask(srcBitOffset), last_byte_mask(bitLen)));
    return vekStatusOk;
}

namespace window_field_detail {

// Every tier has window slots exactly for the entries with a fixed CRC (a
// test checks that each of them is filled); the entry says so as a constant,
// where comparing a function's address with null is not one under the
// sanitizers.
template <const KernelTable& Base, std::size_t I>
constexpr WindowFieldFn field_slot() {
    if constexpr (kModuleBuiltins[I].fixed != FixedCrc::none)
        return &window_field<Base.window[I], kModuleBuiltins[I].width>;
    else
        return nullptr;
}

template <const KernelTable& Base, std::size_t... I>
constexpr KernelTable with_window_fields(std::index_sequence<I...>) {
    KernelTable t = Base;
    ((t.window_field[I] = field_slot<Base, I>()), ...);
    return t;
}

}  // namespace window_field_detail

// Base (a tier's table, a constant) with a field-writing slot on each of its
// window slots.
template <const KernelTable& Base>
constexpr KernelTable with_window_fields() {
    return window_field_detail::with_window_fields<Base>(std::make_index_sequence<kBuiltinCount>{});
}

}  // namespace vek

#endif
