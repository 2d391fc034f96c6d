// Tier vpclmul_zen_avx512: AMD processors with AVX-512 F/CD/BW/DQ/VL (and the
// OS's opmask and ZMM state), AVX512_VBMI and VPCLMULQDQ: Zen 4 and later.
// May use everything of pclmul_avx512 plus VPCLMULQDQ and VPERMB on 512-bit
// registers.
//
// The same end-aligned 256-byte windows as vpclmul_avx512, with the blocks
// byte-reversed in the loop: on these cores byte permutes issue beside the
// carry-less multiplies, and the dependent loop runs faster with them than
// with GF2P8AFFINEQB's bit reversal (and no value changes domain after it).
// With VBMI each chunk is loaded and reversed by one VPERMB from memory, and
// the head's first vector (or a message of 17..64 bytes) comes from whole
// loads that one VPERMI2B moves up and reverses: no masked load, no page
// check (Zen 5, against VPSHUFB and a masked head load: 5-15 % more
// throughput at 64-1056 bytes, 2-6 % longer chains when calls wait on each
// other).  The generic CRC on a "no" for the 512-bit feature runs the
// 128-bit engine.
#include "kernels/fold.h"
#include "kernels/pack_bits.h"
#include "kernels/simd512.h"

namespace vek::tier_vpclmul_zen_avx512 {

using Wide = WindowEngine<Simd512, 2>;
using Narrow = Engine<Simd128, 8>;
constexpr KernelTable kKernels = make_table<Wide, Narrow>();
extern const KernelTable kTable = kKernels;
// The companion's 64-bit frame: four 512-bit accumulators from the
// message's start (its record folds by 16 blocks), halved to two for the
// merge; MSB-first blocks byte-reversed by VPSHUFB, reflected ones folded as
// loaded.
extern const Fold64Table kFold64 = make_fold64_table<Engine<Simd512, 4>>();

bool pack_bits(const uint8_t* bits, int64_t n, bool refin, uint8_t* out) {
    return pack_bits_with<PackLanes512>(bits, n, refin, out);
}

}  // namespace vek::tier_vpclmul_zen_avx512
