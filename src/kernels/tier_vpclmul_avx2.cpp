// Tier vpclmul_avx2: processors with AVX2 and VPCLMULQDQ on 256-bit registers
// but without the AVX-512 base (Zen 3, Alder Lake and later client cores).
// May use AVX2, BMI2, PCLMULQDQ and VEX-encoded VPCLMULQDQ: no EVEX encoding,
// which tests/check_isa.sh verifies by disassembly.
//
// Four 256-bit accumulators: on Zen 3 a 256-bit carry-less multiply issues
// every other cycle with a latency of four, so four independent folds (eight
// multiplies per 128-byte pass) keep it busy, at up to 8 bytes per cycle.
// Both generic slots run this engine: 256-bit code is what this processor
// does best whatever the answer for the 512-bit feature.
#include "kernels/fold.h"
#include "kernels/pack_bits.h"
#include "kernels/simd256.h"

namespace vek::tier_vpclmul_avx2 {

using Fold = Engine<Simd256, 4>;
constexpr KernelTable kKernels = make_table<Fold, Fold>();
extern const KernelTable kTable = kKernels;
// The companion's 64-bit frame, on the same engine.
extern const Fold64Table kFold64 = make_fold64_table<Fold>();

bool pack_bits(const uint8_t* bits, int64_t n, bool refin, uint8_t* out) {
    return pack_bits_with<PackLanes256>(bits, n, refin, out);
}

}  // namespace vek::tier_vpclmul_avx2
