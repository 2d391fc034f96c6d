// The register after a run of bytes, by the fastest path the model and the
// tier have: the glue between the API edge and the kernels.
#ifndef VEK_ANY_RUN_H
#define VEK_ANY_RUN_H

#include <cstdint>

#include "any/dispatch.h"
#include "any/model.h"
#include "any/table.h"

namespace vek::any {

// Below this many bytes the table path is the faster one.  Measured on Zen 5
// (512-bit tier), calls from the API: at 16 bytes slicing by 16 takes about
// 23 cycles and the module's fold (a masked load, one multiply and a Barrett
// step) about 25; at 64 bytes 58 against 37.
inline constexpr int64_t kFoldMinLen = 17;

// The module's kernels take int32_t lengths; longer runs go in pieces, each
// piece's register the next one's init (for refin = false the register is the
// module's CRC word).
inline constexpr int64_t kMsb32Piece = int64_t{1} << 30;

// Longer than one piece: out of line, so that the common call keeps no
// registers for the loop.
__attribute__((noinline)) inline uint64_t msb32_pieces(const vekaModel& m, const KernelTable& k, uint64_t reg,
                                                       const uint8_t* p, int64_t n) {
    while (n > 0) {
        const int64_t piece = n < kMsb32Piece ? n : kMsb32Piece;
        uint32_t out;
        k.crc(p, static_cast<uint32_t>(reg), static_cast<int32_t>(piece), m.width, &m.opt, &out);
        reg = out;
        p += piece;
        n -= piece;
    }
    return reg;
}

inline uint64_t msb32_run(const vekaModel& m, const KernelTable& k, uint64_t reg, const uint8_t* p, int64_t n) {
    if (n > kMsb32Piece) return msb32_pieces(m, k, reg, p, n);
    uint32_t out;
    k.crc(p, static_cast<uint32_t>(reg), static_cast<int32_t>(n), m.width, &m.opt, &out);
    return out;
}

inline uint64_t run(const vekaModel& m, uint64_t reg, const uint8_t* p, int64_t n) {
    if (n >= kFoldMinLen) {
        const AnyKernels& k = any_kernels();
        if (m.path == kPathMsb32 && k.msb32) return msb32_run(m, *k.base, reg, p, n);
        if (m.path == kPathFold64 && k.fold64 != nullptr)
            return (m.refin ? k.fold64->refl : k.fold64->msb)(p, n, reg, m.width, m.fold);
    }
    return table_run(m, reg, p, n);
}

}  // namespace vek::any

#endif
