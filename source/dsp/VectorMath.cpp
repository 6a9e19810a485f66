/*
 * Picks one set of kernels while the program starts, from the widest instruction set the processor
 * reports, and sends every public call through the pointer `current`. useScalarPath() swaps that
 * pointer to a set built from the SSE2 kernels with the platform's maths functions in place of the
 * vector ones, and back. scalarPath records which of the two is in use.
 */
#include "dsp/VectorMath.h"

#include <xsimd/config/xsimd_cpuid.hpp>

#include <cmath>

namespace morsello
{
namespace VectorMath
{
namespace
{
    // Applies the function to one value at a time; a count of zero or less leaves the values
    // untouched.
    template <typename T, T (*function) (T)>
    void scalarInPlace (T* values, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            values[i] = function (values[i]);
    }

    float scalarTanh (float x) { return std::tanh (x); }
    float scalarSin (float x) { return std::sin (x); }
    float scalarAsin (float x) { return std::asin (x); }
    float scalarSqrt (float x) { return std::sqrt (x); }
    double scalarSinDouble (double x) { return std::sin (x); }

    // AVX-512 is checked before AVX2, so the widest set the processor has wins; anything else gets
    // SSE2.
    const Functions& chooseVectorKernels() noexcept
    {
        const auto best = bestInstructionSet();

        if (best == InstructionSet::avx512)
            return Kernels::avx512();

        if (best == InstructionSet::avx2)
            return Kernels::avx2();

        return Kernels::sse2();
    }

    // Chosen once, during this file's static initialisation; later calls never ask the processor
    // again.
    const Functions& vectorKernels = chooseVectorKernels();
    const Functions* current = &vectorKernels;
    // Kept beside `current` so that usesScalarPath() can answer without comparing pointers.
    bool scalarPath = false;
} // namespace

const Functions& Kernels::scalar() noexcept
{
    // The platform's functions wherever a kernel calls a maths function; the filters and the
    // weaving (arithmetic alone, the same bits either way) are the SSE2 kernels'.
    static const Functions functions = []
    {
        // Copied from the SSE2 set, so the fields not replaced below keep the SSE2 kernels.
        auto chosen = Kernels::sse2();
        chosen.tanhFloat = scalarInPlace<float, scalarTanh>;
        chosen.sinFloat = scalarInPlace<float, scalarSin>;
        chosen.asinFloat = scalarInPlace<float, scalarAsin>;
        chosen.sqrtFloat = scalarInPlace<float, scalarSqrt>;
        chosen.sinDouble = scalarInPlace<double, scalarSinDouble>;
        chosen.name = "scalar";
        return chosen;
    }();

    return functions;
}

// Each wrapper reads `current` on every call, so a useScalarPath() switch takes effect on the next
// call.
void tanhInPlace (float* values, int count) noexcept { current->tanhFloat (values, count); }
void sinInPlace (float* values, int count) noexcept { current->sinFloat (values, count); }
void asinInPlace (float* values, int count) noexcept { current->asinFloat (values, count); }
void sqrtInPlace (float* values, int count) noexcept { current->sqrtFloat (values, count); }
void sinInPlace (double* values, int count) noexcept { current->sinDouble (values, count); }

void firSymmetric (const float* input, const float* taps, int numTaps, float* output, int count, bool accumulate) noexcept
{
    current->firSymmetric (input, taps, numTaps, output, count, accumulate);
}

void interleave (const float* even, const float* odd, float* output, int n) noexcept
{
    current->interleave (even, odd, output, n);
}

void deinterleave (const float* input, float* even, float* odd, int n) noexcept
{
    current->deinterleave (input, even, odd, n);
}

const char* instructionSet() noexcept
{
    return current->name;
}

// Asks the processor which instruction sets it has (cpuid, and the operating system's support
// for the wider registers).
InstructionSet bestInstructionSet() noexcept
{
    const auto available = xsimd::available_architectures();

    if (available.avx512f)
        return InstructionSet::avx512;

    if (available.avx2)
        return InstructionSet::avx2;

    return InstructionSet::sse2;
}

void useScalarPath (bool scalar) noexcept
{
    // Switching back restores the set chosen at start-up rather than asking the processor again.
    current = scalar ? &Kernels::scalar() : &vectorKernels;
    scalarPath = scalar;
}

bool usesScalarPath() noexcept
{
    return scalarPath;
}
} // namespace VectorMath
} // namespace morsello
