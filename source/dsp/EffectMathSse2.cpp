// The kinds' kernels for one instruction set; cmake/Dsp.cmake gives this file its compiler flags.
#include "dsp/EffectMathKernels.h"

namespace morsello
{
namespace EffectMath::Kernels
{
const Functions& sse2() noexcept
{
    static constexpr auto functions = For<xsimd::sse2>::functions ("sse2");
    return functions;
}
} // namespace EffectMath::Kernels
} // namespace morsello
