// Tier vpclmul_avx512: processors with AVX-512 F/CD/BW/DQ/VL (and the OS's
// opmask and ZMM state), VPCLMULQDQ and GFNI: Ice Lake and later server and
// client cores, Zen 4 and later.  May use everything of pclmul_avx512 plus
// VPCLMULQDQ and GFNI on 512-bit registers.
//
// The wide engine folds four 512-bit accumulators (256 bytes per pass) in the
// bit-reflected domain: there one 512-bit carry-less multiply port bounds
// the loop (eight multiplies per 256 bytes), where reversing the bytes of
// every block would add a shuffle per 64 bytes on that same port.  The
// generic CRC on a "no" for the 512-bit feature runs the 128-bit engine.
#include "kernels/fold.h"
#include "kernels/simd512.h"

namespace vek::tier_vpclmul_avx512 {

using Wide = WindowEngine<Simd512>;
using Narrow = Engine<Simd128, 8>;
extern const KernelTable kTable = make_table<Wide, Narrow>();

}  // namespace vek::tier_vpclmul_avx512
