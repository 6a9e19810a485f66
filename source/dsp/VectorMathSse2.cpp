// The vector kernels for one instruction set; cmake/Dsp.cmake gives this file its compiler flags.
#include "dsp/VectorMathKernels.h"

namespace morsello
{
namespace VectorMath::Kernels
{
const Functions& sse2() noexcept
{
    static constexpr auto functions = For<xsimd::sse2>::functions ("sse2");
    return functions;
}
} // namespace VectorMath::Kernels
} // namespace morsello
