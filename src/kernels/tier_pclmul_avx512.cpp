// Tier pclmul_avx512: processors with AVX-512 F/CD/BW/DQ/VL (and the OS's
// opmask and ZMM state) but without VPCLMULQDQ: Skylake-SP/X, Cascade Lake,
// Cooper Lake.  May use AVX-512 on 128-bit registers, AVX2, BMI2 and
// PCLMULQDQ: three-input XOR is one VPTERNLOGQ and short loads are
// byte-masked, so no load can reach past the caller's bytes.
//
// Eight 128-bit accumulators, as in pclmul_sse41.
#include "kernels/fold.h"
#include "kernels/pack_bits.h"

namespace vek::tier_pclmul_avx512 {

using Fold = Engine<Simd128, 8>;
constexpr KernelTable kKernels = make_table<Fold, Fold>();
extern const KernelTable kTable = kKernels;
// The companion's 64-bit frame, on the same engine.
extern const Fold64Table kFold64 = make_fold64_table<Fold>();

bool pack_bits(const uint8_t* bits, int64_t n, bool refin, uint8_t* out) {
    return pack_bits_with<PackLanes512>(bits, n, refin, out);
}

}  // namespace vek::tier_pclmul_avx512
