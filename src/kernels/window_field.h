// A bit window's CRC and the write of its destination field as one kernel,
// so that the bit-window exports end by jumping to it instead of calling the
// window kernel and writing the field after its return.  Each tier unit
// completes its table with with_window_fields(): every window slot gets a
// field-writing slot built on it, which the compiler sees through, so the
// tier's window body and the field's stores are one function.  Plain scalar
// code; the window bodies come from the tier.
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

// The field rule of WindowFieldFn for a CRC of W bits (below 2^W).  W is
// crc << shift taken in 64 bits: shift <= 40 and crc < 2^24, so no bit is
// lost, and every shift of 32 or more leaves nothing in the low 32 bits.  The
// partly covered bytes are read back and merged before one store of the
// field's bytes, which x86-64 holds little-endian as the field wants.
template <int W>
inline void write_field(uint8_t* dst, int32_t shift, uint32_t crc) {
    static_assert(W == 16 || W == 24, "fields of whole bytes plus an edge");
    constexpr std::size_t whole = W / 8;
    const auto word = static_cast<uint32_t>(uint64_t{crc} << shift);
    if (shift == 0) {
        std::memcpy(dst, &word, whole);
        return;
    }
    const uint32_t merged = word | dst[0] | (uint32_t{dst[whole]} << (8 * whole));
    std::memcpy(dst, &merged, whole + 1);
}

// Window with the field of W bits written after it, as one body: flattened,
// so the window kernel's code is inlined here whatever its size (it is a
// table slot of its own as well, which would keep it out of line).
template <WindowFn Window, int W>
__attribute__((flatten)) vekStatus window_field(const uint8_t* p, int32_t n, uint8_t first_mask, uint8_t last_mask, uint8_t* dst,
                       int32_t shift) {
    write_field<W>(dst, shift, Window(p, n, first_mask, last_mask));
    return vekStatusOk;
}

namespace window_field_detail {

template <const KernelTable& Base, std::size_t I>
constexpr WindowFieldFn field_slot() {
    if constexpr (Base.window[I] != nullptr)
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
