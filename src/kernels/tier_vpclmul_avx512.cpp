// Tier vpclmul_avx512: processors with AVX-512 F/CD/BW/DQ/VL (and the OS's
// opmask and ZMM state), VPCLMULQDQ and GFNI whose byte shuffles share a port
// with the carry-less multiplies: Ice Lake and later Intel server and client
// cores (on AMD the probe picks vpclmul_zen_avx512).  May use everything of
// pclmul_avx512 plus VPCLMULQDQ and GFNI on 512-bit registers.
//
// The wide engine folds 256-byte windows aligned to the message's end into
// four 512-bit accumulators, in the bit-reflected domain in its loop: there
// the one 512-bit multiply port bounds the loop (eight multiplies per 256
// bytes), where reversing the bytes of every block would add a shuffle per
// 64 bytes on that same port.  The head and the merge work on block values.
// The generic CRC on a "no" for the 512-bit feature runs the 128-bit engine.
#include "kernels/fold.h"
#include "kernels/pack_bits.h"
#include "kernels/simd512.h"

namespace vek::tier_vpclmul_avx512 {

using Wide = WindowEngine<Simd512Reflected>;
using Narrow = Engine<Simd128, 8>;
constexpr KernelTable kKernels = make_table<Wide, Narrow>();
extern const KernelTable kTable = kKernels;
// The companion's 64-bit frame: four 512-bit accumulators from the
// message's start (its record folds by 16 blocks), halved to two for the
// merge; MSB-first blocks byte-reversed by VPSHUFB, reflected ones folded as
// loaded.  Its MSB-first models of up to 32 bits take the module's windows
// with their record instead: the blocks reflected by GF2P8AFFINEQB, whose
// loop llvm-mca-19 models at 8 cycles per 256 bytes on icelake-server and
// sapphirerapids, where VPSHUFB shares the carry-less multiplies' port and
// the 64-bit frame's MSB-first loop takes 12.
extern const Fold64Table kFold64 = make_fold64_table<Engine<Simd512, 4>, Wide>();

bool pack_bits(const uint8_t* bits, int64_t n, bool refin, uint8_t* out) {
    return pack_bits_with<PackLanes512>(bits, n, refin, out);
}

}  // namespace vek::tier_vpclmul_avx512
