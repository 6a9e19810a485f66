#pragma once

// The vector kernels, written once for any instruction set. Each VectorMath*.cpp file compiles
// them for one instruction set, with that set's compiler flags, and the kinds' kernels
// (EffectMathKernels.h) build on them; nothing else may include this.

#include "dsp/VectorMath.h"

#include <xsimd/xsimd.hpp>

#include <cstddef>

namespace morsello
{
namespace VectorMath::Kernels
{
// values[i] = function (values[i]) in batches of Computed values, the set's width for that type:
// a float run may be worked on as doubles (converted exactly on the way in, rounded to nearest
// on the way out). The tail goes through a full batch too, so that every value sees the same
// operations wherever it sits in the run.
template <typename Arch, typename Computed, typename T, typename Function>
inline void applyInPlaceAs (T* values, int count, Function function) noexcept
{
    using Batch = xsimd::batch<Computed, Arch>;
    constexpr int width = (int) Batch::size;
    int i = 0;

    for (; i + width <= count; i += width)
        function (Batch::load_unaligned (values + i)).store_unaligned (values + i);

    if (i < count)
    {
        alignas (64) T tail[Batch::size] {};

        for (int k = 0; i + k < count; ++k)
            tail[(std::size_t) k] = values[i + k];

        function (Batch::load_aligned (tail)).store_aligned (tail);

        for (int k = 0; i + k < count; ++k)
            values[i + k] = tail[(std::size_t) k];
    }
}

template <typename Arch, typename T, typename Function>
inline void applyInPlace (T* values, int count, Function function) noexcept
{
    applyInPlaceAs<Arch, T> (values, count, function);
}

template <typename Arch>
struct For
{
    static void tanhFloat (float* values, int count) noexcept
    {
        applyInPlace<Arch> (values, count, [] (auto x)
                            { return xsimd::tanh (x); });
    }

    // The library's float sine and arcsine miss by 2 ulp now and then; its double ones stay
    // within 1 double ulp, which rounded to float is within 1 float ulp (nearly always the
    // correctly rounded value).
    static void sinFloat (float* values, int count) noexcept
    {
        applyInPlaceAs<Arch, double> (values, count, [] (auto x)
                                      { return xsimd::sin (x); });
    }

    static void asinFloat (float* values, int count) noexcept
    {
        applyInPlaceAs<Arch, double> (values, count, [] (auto x)
                                      { return xsimd::asin (x); });
    }

    static void sqrtFloat (float* values, int count) noexcept
    {
        applyInPlace<Arch> (values, count, [] (auto x)
                            { return xsimd::sqrt (x); });
    }

    static void sinDouble (double* values, int count) noexcept
    {
        applyInPlace<Arch> (values, count, [] (auto x)
                            { return xsimd::sin (x); });
    }

    // A symmetric filter's correlation (VectorMath::firSymmetric): taps[k] times the pair of
    // inputs k and numTaps - 1 - k (added first), summed in two halves, the even k in the taps'
    // order from output[m] (or 0) and the odd k from 0, which halves the chain of additions
    // each output waits on; then the halves' sum, then the middle tap's product for an odd
    // count. Four batches of outputs at a time keep eight independent sums in flight; the
    // outputs left over go a batch at a time, then one at a time, in the same order of sums.
    static void firSymmetric (const float* input, const float* taps, int numTaps, float* output, int count, bool accumulate) noexcept
    {
        if (numTaps == 1)
            return firMiddleOnly (input, taps[0], output, count, accumulate);

        auto m = firFourBatches (input, taps, numTaps, output, count, accumulate);
        m = firBatches (input, taps, numTaps, output, m, count, accumulate);
        firSingles (input, taps, numTaps, output, m, count, accumulate);
    }

    using FloatBatch = xsimd::batch<float, Arch>;

    // A filter of one tap (a half-band filter's other phase): the same sums as above with no
    // pairs, the empty halves' 0 + 0 included, which turns a product of -0 into +0.
    static void firMiddleOnly (const float* input, float tap, float* output, int count, bool accumulate) noexcept
    {
        for (int m = 0; m < count; ++m)
            output[m] = ((accumulate ? output[m] : 0.0f) + 0.0f) + tap * input[m];
    }

    // Where output[at..] starts its even half: its own values, or 0.
    static FloatBatch firStart (const float* output, int at, bool accumulate) noexcept
    {
        return accumulate ? FloatBatch::load_unaligned (output + at) : FloatBatch (0.0f);
    }

    // The inputs tap k meets, x[k] and x[last - k], added.
    static FloatBatch firPair (const float* x, int k, int last) noexcept
    {
        return FloatBatch::load_unaligned (x + k) + FloatBatch::load_unaligned (x + last - k);
    }

    // Four batches of outputs at a time, from 0; returns where it stopped.
    static int firFourBatches (const float* input, const float* taps, int numTaps, float* output, int count, bool accumulate) noexcept
    {
        using Batch = FloatBatch;
        constexpr int width = (int) Batch::size;
        const auto pairs = numTaps / 2;
        const auto last = numTaps - 1;
        const auto hasMiddle = numTaps % 2 != 0;
        int m = 0;

        for (; m + 4 * width <= count; m += 4 * width)
        {
            const float* x[4] { input + m, input + m + width, input + m + 2 * width, input + m + 3 * width };
            Batch even[4] { firStart (output, m, accumulate), firStart (output, m + width, accumulate),
                            firStart (output, m + 2 * width, accumulate), firStart (output, m + 3 * width, accumulate) };
            Batch odd[4] { Batch (0.0f), Batch (0.0f), Batch (0.0f), Batch (0.0f) };
            int k = 0;

            for (; k + 1 < pairs; k += 2)
            {
                const Batch evenTap (taps[k]), oddTap (taps[k + 1]);

                for (int b = 0; b < 4; ++b)
                {
                    even[b] = even[b] + evenTap * firPair (x[b], k, last);
                    odd[b] = odd[b] + oddTap * firPair (x[b], k + 1, last);
                }
            }

            for (int b = 0; b < 4; ++b)
            {
                if (k < pairs)
                    even[b] = even[b] + Batch (taps[k]) * firPair (x[b], k, last);

                even[b] = even[b] + odd[b];

                if (hasMiddle)
                    even[b] = even[b] + Batch (taps[pairs]) * Batch::load_unaligned (x[b] + pairs);

                even[b].store_unaligned (output + m + b * width);
            }
        }

        return m;
    }

    // One batch of outputs at a time, from m; returns where it stopped.
    static int firBatches (const float* input, const float* taps, int numTaps, float* output, int m, int count, bool accumulate) noexcept
    {
        using Batch = FloatBatch;
        constexpr int width = (int) Batch::size;
        const auto pairs = numTaps / 2;
        const auto last = numTaps - 1;

        for (; m + width <= count; m += width)
        {
            const auto* x = input + m;
            auto even = firStart (output, m, accumulate), odd = Batch (0.0f);

            for (int k = 0; k < pairs; ++k)
            {
                if (k % 2 == 0)
                    even = even + Batch (taps[k]) * firPair (x, k, last);
                else
                    odd = odd + Batch (taps[k]) * firPair (x, k, last);
            }

            even = even + odd;

            if (numTaps % 2 != 0)
                even = even + Batch (taps[pairs]) * Batch::load_unaligned (x + pairs);

            even.store_unaligned (output + m);
        }

        return m;
    }

    // One output at a time, from m to count.
    static void firSingles (const float* input, const float* taps, int numTaps, float* output, int m, int count, bool accumulate) noexcept
    {
        const auto pairs = numTaps / 2;
        const auto last = numTaps - 1;

        for (; m < count; ++m)
        {
            const auto* x = input + m;
            auto even = accumulate ? output[m] : 0.0f, odd = 0.0f;

            for (int k = 0; k < pairs; ++k)
            {
                if (k % 2 == 0)
                    even = even + taps[k] * (x[k] + x[last - k]);
                else
                    odd = odd + taps[k] * (x[k] + x[last - k]);
            }

            even = even + odd;

            if (numTaps % 2 != 0)
                even = even + taps[pairs] * x[pairs];

            output[m] = even;
        }
    }

    // Two runs of n values woven into one, and one run of 2 n values parted into its even and
    // odd places (plain loops: the compiler vectorises them with this file's instruction set).
    static void interleave (const float* even, const float* odd, float* output, int n) noexcept
    {
        for (int m = 0; m < n; ++m)
        {
            output[2 * m] = even[m];
            output[2 * m + 1] = odd[m];
        }
    }

    static void deinterleave (const float* input, float* even, float* odd, int n) noexcept
    {
        for (int m = 0; m < n; ++m)
        {
            even[m] = input[2 * m];
            odd[m] = input[2 * m + 1];
        }
    }

    static constexpr Functions functions (const char* name) noexcept
    {
        return { tanhFloat, sinFloat, asinFloat, sqrtFloat, sinDouble, firSymmetric, interleave, deinterleave, name };
    }
};
} // namespace VectorMath::Kernels
} // namespace morsello
