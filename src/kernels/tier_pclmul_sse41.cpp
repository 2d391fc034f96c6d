// Tier pclmul_sse41: x86-64 processors with PCLMULQDQ and SSE4.1 but neither
// the AVX-512 base nor VPCLMULQDQ (Westmere to Haswell and Broadwell, Zen 1
// and 2, the Atom line).  May use SSE up to 4.1 and PCLMULQDQ: no VEX or EVEX
// encoding, which tests/check_isa.sh verifies by disassembly.
//
// Eight 128-bit accumulators: at one multiply per cycle and a latency of up to
// seven on these cores, eight independent folds keep the multiplier busy.
#include "kernels/fold.h"
#include "kernels/pack_bits.h"

namespace vek::tier_pclmul_sse41 {

using Fold = Engine<Simd128, 8>;
constexpr KernelTable kKernels = make_table<Fold, Fold>();
extern const KernelTable kTable = kKernels;
// The companion's 64-bit frame, on the same engine.
extern const Fold64Table kFold64 = make_fold64_table<Fold>();

bool pack_bits(const uint8_t* bits, int64_t n, bool refin, uint8_t* out) {
    return pack_bits_with<PackLanes128>(bits, n, refin, out);
}

}  // namespace vek::tier_pclmul_sse41
