/*
 * Sends each of the kinds' kernels (wavefold, drive, ring mod, toast) to one set of functions: the
 * vector set for the instruction set VectorMath picks at startup, or a scalar set built on the
 * platform's maths while VectorMath takes its scalar path. The set is looked up on every call, so
 * a change of VectorMath's path takes effect at the next call. The scalar set keeps the SSE2 fold
 * kernels and follows the vector kernels' formulas for the rest.
 */
#include "dsp/EffectMath.h"

#include "dsp/KindCurves.h"
#include "dsp/VectorMath.h"

#include <cmath>

namespace morsello
{
namespace EffectMath
{
namespace
{
    // The mean of tanh over [z0, z1], in the kernels' way with the platform's functions.
    float scalarTanhMean (float z0, float z1) noexcept
    {
        const auto step = z1 - z0;

        // With no step the mean is tanh at the point itself, and the division below would be by
        // zero.
        if (step == 0.0f)
            return std::tanh (0.5f * (z0 + z1));

        // From a step of 4 the product a b can round to 1; log cosh z is worked instead as |z| +
        // log1p (exp (-2 |z|)) less log 2, which cancels in the difference. For z0 = -3 and z1 = 3
        // this gives (0 + 0) / 6 = 0.
        if (std::abs (step) >= kLongTanhStep)
        {
            auto tail = [] (float z)
            { return std::log1p (std::exp (-2.0f * std::abs (z))); };

            return ((std::abs (z1) - std::abs (z0)) + (tail (z1) - tail (z0))) / step;
        }

        // The log cosh difference as log1p (2 a b / (1 - a b)), with no subtraction of nearly
        // equal values, so a quiet signal keeps its digits.
        const auto product = std::tanh (0.5f * (z0 + z1)) * std::tanh (0.5f * step);
        return std::log1p (2.0f * product / (1.0f - product)) / step;
    }

    void scalarDriveAverages (const float* input, int count, float offset, float gain, float offsetShape, float* arguments, float* output) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            // arguments[0] is the last argument of the call before, so each step spans
            // arguments[i] to arguments[i + 1], and arguments[count] is left for the next call.
            arguments[i + 1] = (input[i] + offset) * gain;
            output[i] = (scalarTanhMean (arguments[i], arguments[i + 1]) - offsetShape) / gain;
        }
    }

    // The unnamed scratch buffers go unused: each sine and its tanh are worked on the spot.
    void scalarRingModProducts (const double* phases, int n, int factor, double fastIncrement, double offset, float shape, double*, float*, float* samples) noexcept
    {
        constexpr double twoPi = curves::kTwoPi;

        for (int i = 0; i < n; ++i)
            for (int j = 0; j < factor; ++j)
            {
                const auto sine = (float) std::sin (twoPi * (phases[i] + j * fastIncrement + offset));
                auto& sample = samples[i * factor + j];
                sample = curves::ringCarrier (sine, shape, std::tanh (curves::kRingCarrierSteepness * sine)) * sample;
            }
    }

    void scalarToastCurve (const float* drives, int n, int factor, float*, float* samples) noexcept
    {
        // k / factor finds the base sample a top-rate sample came from: with factor 4, k = 9 takes
        // drives[2].
        for (int k = 0; k < n * factor; ++k)
            samples[k] = std::tanh (drives[k / factor] * samples[k]) / drives[k / factor];
    }

    void scalarToastCurveAtRest (float drive, int count, float* samples) noexcept
    {
        for (int k = 0; k < count; ++k)
            samples[k] = std::tanh (drive * samples[k]) / drive;
    }

    const Functions& kernelsFor (VectorMath::InstructionSet set) noexcept
    {
        // Any set other than AVX-512 or AVX2 falls back to the SSE2 kernels.
        if (set == VectorMath::InstructionSet::avx512)
            return Kernels::avx512();

        if (set == VectorMath::InstructionSet::avx2)
            return Kernels::avx2();

        return Kernels::sse2();
    }

    // The platform's functions wherever a kernel calls a maths function; the fold's kernels
    // (arithmetic alone, the same bits either way) are the SSE2 ones.
    const Functions scalarKernels { Kernels::sse2().foldArguments, Kernels::sse2().foldSecondAverages,
                                    scalarDriveAverages, scalarRingModProducts, scalarToastCurve,
                                    scalarToastCurveAtRest, "scalar" };

    // The same instruction set as the general kernels, chosen once when the program starts.
    const Functions& vectorKernels = kernelsFor (VectorMath::bestInstructionSet());

    // The set in use: the scalar one while VectorMath takes its scalar path.
    const Functions& current() noexcept
    {
        return VectorMath::usesScalarPath() ? scalarKernels : vectorKernels;
    }
} // namespace

const Functions& Kernels::scalar() noexcept
{
    return scalarKernels;
}

void foldArguments (const float* input, int count, float drive, float bias, double* arguments) noexcept
{
    current().foldArguments (input, count, drive, bias, arguments);
}

void foldSecondAverages (const double* arguments, double* integrals, double offset, double* averages, float* output, int count) noexcept
{
    current().foldSecondAverages (arguments, integrals, offset, averages, output, count);
}

void driveAverages (const float* input, int count, float offset, float gain, float offsetShape, float* arguments, float* output) noexcept
{
    current().driveAverages (input, count, offset, gain, offsetShape, arguments, output);
}

void ringModProducts (const double* phases, int n, int factor, double fastIncrement, double offset, float shape, double* angles, float* shaped, float* samples) noexcept
{
    current().ringModProducts (phases, n, factor, fastIncrement, offset, shape, angles, shaped, samples);
}

void toastCurve (const float* drives, int n, int factor, float* gains, float* samples) noexcept
{
    current().toastCurve (drives, n, factor, gains, samples);
}

void toastCurveAtRest (float drive, int count, float* samples) noexcept
{
    current().toastCurveAtRest (drive, count, samples);
}
} // namespace EffectMath
} // namespace morsello
