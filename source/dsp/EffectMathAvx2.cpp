// The kinds' kernels for one instruction set; cmake/Dsp.cmake gives this file its compiler flags.
#include "dsp/EffectMathKernels.h"

namespace morsello
{
namespace EffectMath::Kernels
{
const Functions& avx2() noexcept
{
    static constexpr auto functions = For<xsimd::avx2>::functions ("avx2");
    return functions;
}
} // namespace EffectMath::Kernels
} // namespace morsello
