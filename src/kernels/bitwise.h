// The bit-serial CRC register of the generic bit-serial kernel (the CRC of a
// polynomial without a constant record).
#ifndef VEK_KERNELS_BITWISE_H
#define VEK_KERNELS_BITWISE_H

#include <cstddef>
#include <cstdint>

namespace vek {

// One byte into a register of degree d (8 <= d <= 32): the byte's top bit lands
// on x^(d-1); each of the eight steps multiplies by x and, when x^d appears,
// adds poly, whose x^d term clears it.  Bits of r above d - 1 are carried along
// untouched (shifted up with every step).
inline uint64_t bitwise_byte(uint64_t r, uint8_t b, uint64_t poly, int d) {
    const uint64_t top = uint64_t{1} << (d - 1);
    r ^= uint64_t{b} << (d - 8);
    for (int i = 0; i < 8; ++i) r = (r & top) ? (r << 1) ^ poly : r << 1;
    return r;
}

// The register after n bytes, four per iteration and then the rest one at a time.
inline uint64_t bitwise_update(uint64_t r, const uint8_t* p, std::size_t n, uint64_t poly, int d) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        r = bitwise_byte(r, p[i], poly, d);
        r = bitwise_byte(r, p[i + 1], poly, d);
        r = bitwise_byte(r, p[i + 2], poly, d);
        r = bitwise_byte(r, p[i + 3], poly, d);
    }
    for (; i < n; ++i) r = bitwise_byte(r, p[i], poly, d);
    return r;
}

}  // namespace vek

#endif
