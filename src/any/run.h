// The register after a run of bytes, by the fastest path the model and the
// tier have: the glue between the API edge and the kernels.
//
// Each tier has one runner per path code (model.h), chosen when the model is
// made: the export reads the record's code and jumps to the tier's runner,
// which knows its kernel, its bit order and its finish at compile time.  The
// record itself holds no address (it may be copied between processes); the
// runners' table is the process's, chosen once (dispatch.h).
#ifndef VEK_ANY_RUN_H
#define VEK_ANY_RUN_H

#include <cstdint>
#include <utility>

#include "any/dispatch.h"
#include "any/model.h"
#include "any/table.h"

namespace vek::any {

// Below this many bytes the table path is the faster one.  Measured on Zen 5
// (512-bit tier), calls from the API: at 16 bytes slicing by 16 takes about
// 23 cycles and the module's fold (a masked load, one multiply and a Barrett
// step) about 25; at 64 bytes 58 against 37.
inline constexpr int64_t kFoldMinLen = 17;

constexpr bool path_refin(uint8_t path) { return (path & kPathKindMask) == kPathFold64Refl; }

// The register after p[0..n-1] from reg on path Path, with the tier's
// folding kernels *F; without Folds (the portable tier; F is then null, which
// a compiler with the sanitizers does not take for a constant): the tables
// alone.
template <const Fold64Table* F, bool Folds, uint8_t Path>
uint64_t run_on(const vekaModel& m, uint64_t reg, const uint8_t* p, int64_t n) {
    constexpr bool refin = path_refin(Path);
    if constexpr (!Folds) {
        return table_run_as<refin>(m, reg, p, n);
    } else {
        if (n < kFoldMinLen) return table_short_as<refin>(m, reg, p, n);
        if constexpr ((Path & kPathKindMask) == kPathMsb32)
            return F->msb32(p, n, reg, m.width, &m.opt, m.fold);
        else
            return (refin ? F->refl : F->msb)(p, n, reg, m.width, m.fold);
    }
}

// The CRC of fewer than kFoldMinLen bytes: out of line, so that the folding
// call below keeps its frame small.
template <uint8_t Path>
__attribute__((noinline)) vekStatus crc_short(const uint8_t* p, int64_t n, const vekaModel& m, uint64_t* out) {
    *out = finish_as<(Path & kPathSwap) != 0>(m, table_short_as<path_refin(Path)>(m, m.start, p, n));
    return vekStatusOk;
}

// The whole one-shot CRC on path Path: the record's check (the export jumps
// here unchecked: this entry knows the path, so the check is two compares on
// immediates), then start, run, finish, one store.  Where the tier's kernel
// does all of that itself it is reached by a tail jump, and this entry keeps
// no frame.
template <const Fold64Table* F, bool Folds, bool ShortFolds, uint8_t Path>
vekStatus crc_on(const uint8_t* p, int64_t n, const vekaModel& m, uint64_t* out) {
    if (!usable_as<Path>(m)) return vekStatusBadWidth;
    if constexpr (Folds && (Path & kPathSwap) == 0) {
        // With ShortFolds from one byte on: one block folds faster than the
        // tables (the kernels' own finish; Zen 5, 16 bytes: 0.79 -> 1.00 of
        // ISA-L's CRC-64, 0.97 -> 1.2 of the CRC-32s).
        constexpr uint8_t kind = Path & kPathKindMask;
        if (n < kFoldMinLen) {
            if (!ShortFolds || n == 0) return crc_short<Path>(p, n, m, out);
            return (kind == kPathMsb32 ? F->short_msb32 : kind == kPathFold64Msb ? F->short_msb : F->short_refl)(
                p, n, m, out);
        }
        return (kind == kPathMsb32 ? F->crc_msb32 : kind == kPathFold64Msb ? F->crc_msb : F->crc_refl)(p, n, m, out);
    }
    if (Folds && n < kFoldMinLen) return crc_short<Path>(p, n, m, out);
    *out = finish_as<(Path & kPathSwap) != 0>(m, run_on<F, Folds, Path>(m, m.start, p, n));
    return vekStatusOk;
}

// A streaming update on path Path: the register at *reg run over the bytes.
template <const Fold64Table* F, bool Folds, uint8_t Path>
vekStatus update_on(const uint8_t* p, int64_t n, const vekaModel& m, uint64_t* reg) {
    *reg = run_on<F, Folds, Path>(m, *reg, p, n);
    return vekStatusOk;
}

// The entries of kind 3, which no model has (usable() refuses the record
// before any entry is reached).
inline vekStatus crc_none(const uint8_t*, int64_t, const vekaModel&, uint64_t*) { return vekStatusBadWidth; }
inline uint64_t run_none(const vekaModel&, uint64_t reg, const uint8_t*, int64_t) { return reg; }

template <const Fold64Table* F, bool Folds, bool ShortFolds, std::size_t... I>
constexpr AnyKernels make_any_kernels_of(PackBitsFn pack, std::index_sequence<I...>) {
    constexpr auto valid = [](std::size_t i) { return (i & kPathKindMask) != 3; };
    return AnyKernels{F,
                      pack,
                      {(valid(I) ? &crc_on<F, Folds, ShortFolds, static_cast<uint8_t>(I)> : &crc_none)...},
                      {(valid(I) ? &update_on<F, Folds, static_cast<uint8_t>(I)> : &crc_none)...},
                      {(valid(I) ? &run_on<F, Folds, static_cast<uint8_t>(I)> : &run_none)...}};
}

// A tier's runners from its folding kernels (null, and Folds false, for a
// tier without carry-less multiplication), with its bit packer; ShortFolds:
// its one-shot calls fold messages of 1..16 bytes too (short_folds below).
template <const Fold64Table* F, bool Folds, bool ShortFolds>
constexpr AnyKernels make_any_kernels_of(PackBitsFn pack) {
    return make_any_kernels_of<F, Folds, ShortFolds>(pack, std::make_index_sequence<kPathCount>{});
}

// The tiers whose one-shot calls fold 1..16 bytes as one block: those of
// AVX2 and later.  pclmul_sse41 keeps the tables there: it serves
// Westmere, whose carry-less multiply takes 8 cycles or more, and one block
// is three of them in a chain.
constexpr bool short_folds(const Tier& t) { return (t.needs & kPclmul) != 0 && (t.needs & kAvx2) != 0; }

// The register after p[0..n-1] (n >= 0) from reg, for a usable model.
inline uint64_t run(const vekaModel& m, uint64_t reg, const uint8_t* p, int64_t n) {
    return any_entries().run[path_index(m)](m, reg, p, n);
}

}  // namespace vek::any

#endif
