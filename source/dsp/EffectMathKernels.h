#pragma once

// The kinds' vector kernels (EffectMath.h), written once for any instruction set on the general
// kernels of the same set. Each EffectMath*.cpp file compiles them for one instruction set, with
// that set's compiler flags; nothing else may include this.

#include "dsp/EffectMath.h"
#include "dsp/KindCurves.h"
#include "dsp/TriangleFold.h"
#include "dsp/VectorMathKernels.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>

namespace morsello
{
namespace EffectMath::Kernels
{
template <typename Arch>
struct For
{
    // The general kernels of the same instruction set.
    using Maths = VectorMath::Kernels::For<Arch>;

    // The wavefold's arguments at the top rate, drive * input + bias in float and then as
    // doubles.
    static void foldArguments (const float* input, int count, float drive, float bias, double* arguments) noexcept
    {
        for (int i = 0; i < count; ++i)
            arguments[i] = (double) (drive * input[i] + bias);
    }

    // integrals[i] = trianglefold::secondAntiderivative (arguments[i]) for i in [from, to), the
    // same operations in the same order, a batch at a time (each value's result is its own,
    // wherever it sits in a batch).
    static void secondAntiderivatives (const double* arguments, double* integrals, int from, int to) noexcept
    {
        std::copy (arguments + from, arguments + to, integrals + from);
        VectorMath::Kernels::applyInPlace<Arch> (integrals + from, to - from, [] (auto u)
                                                 {
                                                     using Batch = decltype (u);
                                                     constexpr double pi = trianglefold::kPi;
                                                     const auto t = u + Batch (0.5 * pi);
                                                     const auto r = t - Batch (2.0 * pi) * xsimd::floor (t * Batch (0.5 / pi));
                                                     const auto q = xsimd::min (r, Batch (2.0 * pi) - r);
                                                     return q * q * (Batch (2.0) * q - Batch (3.0 * pi)) * Batch (1.0 / 12.0);
                                                 });
    }

    // The fold averaged twice over each three arguments in a row (trianglefold::averagedTwice),
    // less `offset`, over pi, as floats (EffectMath::foldSecondAverages). A batch wholly on
    // straight pieces takes the fold of the mean; any other works both common cases, that and
    // the one quotient over a corner, and takes each value's, the second antiderivatives it
    // needs worked out then (each once); a batch with a rare value that needs
    // averagedTwiceNearby() is worked again one by one.
    static void foldSecondAverages (const double* arguments, double* integrals, double offset, double* averages, float* output, int count) noexcept
    {
        using Batch = xsimd::batch<double, Arch>;
        constexpr int width = (int) Batch::size;
        constexpr double pi = trianglefold::kPi;
        int integralsEnd = 0; // integrals[i, integralsEnd) are worked out for the batch at i

        auto fold = [] (Batch u)
        {
            const auto t = u + Batch (0.5 * pi);
            const auto r = t - Batch (2.0 * pi) * xsimd::floor (t * Batch (0.5 / pi));
            return xsimd::min (r, Batch (2.0 * pi) - r) - Batch (0.5 * pi);
        };

        auto piece = [] (Batch u)
        { return xsimd::floor ((u - Batch (0.5 * pi)) * Batch (1.0 / pi)); };

        int i = 0;

        for (; i + width <= count; i += width)
        {
            const auto x0 = Batch::load_unaligned (arguments + i);
            const auto x1 = Batch::load_unaligned (arguments + i + 1);
            const auto x2 = Batch::load_unaligned (arguments + i + 2);
            const auto low = xsimd::min (xsimd::min (x0, x1), x2);
            const auto high = xsimd::max (xsimd::max (x0, x1), x2);
            const auto onePiece = piece (low) == piece (high);
            const auto ofMean = fold ((x0 + x1 + x2) * Batch (1.0 / 3.0));

            // A batch wholly on straight pieces (most of them: corners are rare at the top rate)
            // takes the fold of the mean alone; the quotient, its division and the check for
            // nearby arguments would all be thrown away.
            if (xsimd::all (onePiece))
            {
                ofMean.store_unaligned (averages + i);
                continue;
            }

            secondAntiderivatives (arguments, integrals, std::max (i, integralsEnd), i + width + 2);
            integralsEnd = i + width + 2;

            const auto step1 = x1 - x0, step2 = x2 - x1, outer = x2 - x0;
            const auto f0 = Batch::load_unaligned (integrals + i);
            const auto f1 = Batch::load_unaligned (integrals + i + 1);
            const auto f2 = Batch::load_unaligned (integrals + i + 2);
            const auto rise1 = f1 - f0, rise2 = f2 - f1;
            const auto nearby = ! onePiece
                                && (xsimd::abs (step1) < Batch (trianglefold::kShortStep) || xsimd::abs (step2) < Batch (trianglefold::kShortStep)
                                    || xsimd::abs (outer) < Batch (trianglefold::kSmallestOuterStep));
            // Nearby or on one piece, the quotient is not used: divide by 1 there instead.
            const auto divisor = xsimd::select (onePiece || nearby, Batch (1.0), step1 * step2 * outer);
            const auto quotient = Batch (2.0) * (rise2 * step1 - rise1 * step2) / divisor;
            xsimd::select (onePiece, ofMean, quotient).store_unaligned (averages + i);

            // The scalar function gives every other value of the batch the same bits.
            if (xsimd::any (nearby))
                for (int k = i; k < i + width; ++k)
                    averages[k] = trianglefold::averagedTwice (arguments[k], arguments[k + 1], arguments[k + 2]);
        }

        for (; i < count; ++i)
            averages[i] = trianglefold::averagedTwice (arguments[i], arguments[i + 1], arguments[i + 2]);

        for (i = 0; i < count; ++i)
            output[i] = (float) ((averages[i] - offset) * (1.0 / pi));
    }

    // The mean of tanh over [z0, z1] for a batch of steps (EffectMath::driveAverages): log cosh's
    // difference over the step, written as log1p (2 a b / (1 - a b)) with a = tanh (midpoint) and
    // b = tanh (step / 2), which has no difference of nearly equal values in it, so that a quiet
    // signal keeps its digits in float; tanh of the point itself for no step; and for a step of
    // kLongTanhStep or more (where a b may round to 1), |z| and log1p (exp (-2 |z|)) apart.
    // Worked in two halves: tanhMeanStart up to log1p's argument, tanhMeanEnd from there.
    struct TanhMeanStart
    {
        xsimd::batch<float, Arch> midpointTanh, log1pArgument;
    };

    static TanhMeanStart tanhMeanStart (xsimd::batch<float, Arch> z0, xsimd::batch<float, Arch> z1) noexcept
    {
        using Batch = xsimd::batch<float, Arch>;
        const auto step = z1 - z0;
        const auto a = xsimd::tanh (Batch (0.5f) * (z0 + z1));
        const auto b = xsimd::tanh (Batch (0.5f) * step);
        const auto product = a * b;
        return { a, Batch (2.0f) * product / (Batch (1.0f) - product) };
    }

    static xsimd::batch<float, Arch> tanhMeanEnd (xsimd::batch<float, Arch> z0, xsimd::batch<float, Arch> z1, TanhMeanStart start) noexcept
    {
        using Batch = xsimd::batch<float, Arch>;
        const auto step = z1 - z0;
        const auto none = step == Batch (0.0f);
        const auto a = start.midpointTanh;
        const auto quotient = xsimd::log1p (start.log1pArgument) / xsimd::select (none, Batch (1.0f), step);
        const auto longStep = xsimd::abs (step) >= Batch (kLongTanhStep);

        if (! xsimd::any (longStep))
            return xsimd::select (none, a, quotient);

        auto tail = [] (Batch z)
        { return xsimd::log1p (xsimd::exp (Batch (-2.0f) * xsimd::abs (z))); };

        const auto apart = ((xsimd::abs (z1) - xsimd::abs (z0)) + (tail (z1) - tail (z0))) / xsimd::select (none, Batch (1.0f), step);
        return xsimd::select (none, a, xsimd::select (longStep, apart, quotient));
    }

    static xsimd::batch<float, Arch> tanhMean (xsimd::batch<float, Arch> z0, xsimd::batch<float, Arch> z1) noexcept
    {
        return tanhMeanEnd (z0, z1, tanhMeanStart (z0, z1));
    }

    // finish (mean) for each i in [0, count) and the mean of tanh over [arguments[i],
    // arguments[i + 1]], the tail through a whole batch as in applyInPlaceAs. A batch's mean is
    // one long chain of dependent steps (two library calls and five divisions), and a processor
    // holds only a couple of such chains in flight at once; so a run of batches goes through
    // the first half of the chain, then through the second, which lets several batches overlap
    // in each. The operations on each value are the same either way.
    template <typename Finish>
    static void forEachTanhMean (const float* arguments, int count, float* output, Finish finish) noexcept
    {
        using Batch = xsimd::batch<float, Arch>;
        constexpr int width = (int) Batch::size;
        constexpr int runBatches = 16;
        alignas (64) float midpointTanh[(size_t) (runBatches * width)];
        alignas (64) float log1pArgument[(size_t) (runBatches * width)];
        int i = 0;

        while (i + width <= count)
        {
            const auto batches = std::min (runBatches, (count - i) / width);

            for (int j = 0; j < batches; ++j)
            {
                const auto at = i + j * width;
                const auto start = tanhMeanStart (Batch::load_unaligned (arguments + at), Batch::load_unaligned (arguments + at + 1));
                start.midpointTanh.store_aligned (midpointTanh + j * width);
                start.log1pArgument.store_aligned (log1pArgument + j * width);
            }

            for (int j = 0; j < batches; ++j)
            {
                const auto at = i + j * width;
                const TanhMeanStart start { Batch::load_aligned (midpointTanh + j * width), Batch::load_aligned (log1pArgument + j * width) };
                finish (tanhMeanEnd (Batch::load_unaligned (arguments + at), Batch::load_unaligned (arguments + at + 1), start)).store_unaligned (output + at);
            }

            i += batches * width;
        }

        if (i < count)
        {
            alignas (64) float z[Batch::size + 1] {};

            for (int k = 0; i + k <= count; ++k)
                z[k] = arguments[i + k];

            alignas (64) float result[Batch::size] {};
            finish (tanhMean (Batch::load_unaligned (z), Batch::load_unaligned (z + 1))).store_aligned (result);

            for (int k = 0; i + k < count; ++k)
                output[i + k] = result[k];
        }
    }

    // Whether drives[i] == drives[0] for every i in [1, n), with at least one drive: a batch of
    // comparisons at a time, where a chain of single ones would cost a short block more than
    // its curve does.
    static bool sameDriveThroughout (const float* drives, int n) noexcept
    {
        using Batch = xsimd::batch<float, Arch>;
        constexpr int width = (int) Batch::size;

        if (n <= 0)
            return false;

        const Batch first (drives[0]);
        int i = 0;

        // drives[0] against itself as well: for a NaN that fails, as drives[1] == NaN would.
        for (; i + width <= n; i += width)
            if (xsimd::any (Batch::load_unaligned (drives + i) != first))
                return false;

        for (i = std::max (i, 1); i < n; ++i)
            if (! (drives[i] == drives[0]))
                return false;

        return true;
    }

    // The toast's curve at one drive (EffectMath::toastCurveAtRest).
    static void toastCurveAtRest (float drive, int count, float* samples) noexcept
    {
        const xsimd::batch<float, Arch> d (drive);
        VectorMath::Kernels::applyInPlace<Arch> (samples, count, [d] (auto x)
                                                 { return xsimd::tanh (d * x) / d; });
    }

    // The toast's curve (EffectMath::toastCurve).
    static void toastCurve (const float* drives, int n, int factor, float* gains, float* samples) noexcept
    {
        const auto count = n * factor;

        // A drive at rest (the usual case) is the same for the whole chunk: one pass of batches
        // that each multiply, take the tanh and divide, with the same operations as below.
        if (sameDriveThroughout (drives, n))
        {
            toastCurveAtRest (drives[0], count, samples);
            return;
        }

        for (int i = 0; i < n; ++i)
            for (int k = i * factor; k < (i + 1) * factor; ++k)
                gains[k] = drives[i];

        for (int k = 0; k < count; ++k)
            samples[k] = gains[k] * samples[k];

        Maths::tanhFloat (samples, count);

        for (int k = 0; k < count; ++k)
            samples[k] = samples[k] / gains[k];
    }

    // The high quality ring mod's product at the top rate (EffectMath::ringModProducts).
    static void ringModProducts (const double* phases, int n, int factor, double fastIncrement, double offset, float shape, double* angles, float* shaped, float* samples) noexcept
    {
        constexpr double twoPi = curves::kTwoPi;
        const auto count = n * factor;

        for (int i = 0; i < n; ++i)
            for (int j = 0; j < factor; ++j)
                angles[i * factor + j] = twoPi * (phases[i] + j * fastIncrement + offset);

        Maths::sinDouble (angles, count);

        for (int k = 0; k < count; ++k)
            shaped[k] = curves::kRingCarrierSteepness * (float) angles[k];

        Maths::tanhFloat (shaped, count);

        for (int k = 0; k < count; ++k)
        {
            const auto sine = (float) angles[k];
            samples[k] = curves::ringCarrier (sine, shape, shaped[k]) * samples[k];
        }
    }

    // The high quality drive's averaged curve (EffectMath::driveAverages).
    static void driveAverages (const float* input, int count, float offset, float gain, float offsetShape, float* arguments, float* output) noexcept
    {
        using Batch = xsimd::batch<float, Arch>;

        for (int i = 0; i < count; ++i)
            arguments[i + 1] = (input[i] + offset) * gain;

        forEachTanhMean (arguments, count, output, [offsetShape, gain] (Batch mean)
                         { return (mean - Batch (offsetShape)) / Batch (gain); });
    }

    static constexpr Functions functions (const char* name) noexcept
    {
        return { foldArguments, foldSecondAverages, driveAverages, ringModProducts, toastCurve, toastCurveAtRest, name };
    }
};
} // namespace EffectMath::Kernels
} // namespace morsello
