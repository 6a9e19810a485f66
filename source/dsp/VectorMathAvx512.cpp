// The vector kernels for one instruction set; cmake/Dsp.cmake gives this file its compiler flags.
#include "dsp/VectorMathKernels.h"

#include <immintrin.h>

#include <array>
#include <cstdint>
#include <utility>

namespace morsello
{
namespace VectorMath::Kernels
{
namespace
{
    using Generic = For<xsimd::avx512f>;

    // The symmetric filter's correlation over an input that starts on a 64-byte boundary (the
    // oversampler lays its windows out so). An unaligned load of sixteen floats straddles two
    // cache lines, and two of those per tap pair bound the generic kernel; here every load is
    // aligned and each tap's inputs are shifted out of two neighbouring vectors (valignd). The
    // shifts must be constants, so the taps go sixteen at a time, the pair's far input shifted by
    // (numTaps - 1 - k) mod 16, which is why the kernel comes in sixteen forms, one per
    // (numTaps - 1) mod 16. Each output meets the same operations in the same order as in the
    // generic kernel (the same pairs, products, two halves and middle tap), so the bits agree.
    //
    // The sixteen floats from the aligned vector at `at` on, skipping its first J: only J > 0
    // reads the vector after it (so up to 15 floats past the generic kernel's last read, which
    // the oversampler's windows leave room for).
    template <int J>
    inline __m512 sixteenFrom (const float* at) noexcept
    {
        if constexpr (J == 0)
            return _mm512_load_ps (at);
        else
            return _mm512_castsi512_ps (_mm512_alignr_epi32 (_mm512_load_si512 (at + 16), _mm512_load_si512 (at), J));
    }

    template <int Batches>
    struct Sums
    {
        __m512 half[2][static_cast<std::size_t> (Batches)]; // the even and the odd taps' sums
    };

    // Tap k = 16 t + J for Batches batches of outputs from x (aligned): the near input
    // x[16 b + k], the far one x[16 b + last - k].
    template <int LastMod16, int J, int Batches>
    inline void addTap (const float* x, const float* taps, int t, int pairs, int last, Sums<Batches>& sums) noexcept
    {
        const auto k = 16 * t + J;

        if (k >= pairs)
            return;

        constexpr auto farShift = ((LastMod16 - J) % 16 + 16) % 16;
        const auto farVector = (last - k - farShift) / 16;
        const auto tap = _mm512_set1_ps (taps[k]);

        for (int b = 0; b < Batches; ++b)
        {
            const auto nearInput = sixteenFrom<J> (x + 16 * (b + t));
            const auto farInput = sixteenFrom<farShift> (x + 16 * (b + farVector));
            auto& sum = sums.half[J % 2][b];
            sum = _mm512_add_ps (sum, _mm512_mul_ps (tap, _mm512_add_ps (nearInput, farInput)));
        }
    }

    template <int LastMod16, int Batches, int... J>
    inline void addSixteenTaps (const float* x, const float* taps, int t, int pairs, int last, Sums<Batches>& sums, std::integer_sequence<int, J...>) noexcept
    {
        (addTap<LastMod16, J, Batches> (x, taps, t, pairs, last, sums), ...);
    }

    // Batches batches of outputs at a time from m while they fit; returns where it stopped.
    template <int LastMod16, int Batches>
    int alignedBatches (const float* input, const float* taps, int numTaps, float* output, int m, int count, bool accumulate) noexcept
    {
        constexpr int width = 16;
        const auto pairs = numTaps / 2;
        const auto last = numTaps - 1;

        for (; m + Batches * width <= count; m += Batches * width)
        {
            const auto* x = input + m;
            Sums<Batches> sums;

            for (int b = 0; b < Batches; ++b)
            {
                sums.half[0][b] = accumulate ? _mm512_loadu_ps (output + m + b * width) : _mm512_setzero_ps();
                sums.half[1][b] = _mm512_setzero_ps();
            }

            for (int t = 0; 16 * t < pairs; ++t)
                addSixteenTaps<LastMod16> (x, taps, t, pairs, last, sums, std::make_integer_sequence<int, 16>());

            for (int b = 0; b < Batches; ++b)
            {
                auto sum = _mm512_add_ps (sums.half[0][b], sums.half[1][b]);

                if (numTaps % 2 != 0)
                    sum = _mm512_add_ps (sum, _mm512_mul_ps (_mm512_set1_ps (taps[pairs]), _mm512_loadu_ps (x + b * width + pairs)));

                _mm512_storeu_ps (output + m + b * width, sum);
            }
        }

        return m;
    }

    template <int LastMod16>
    void alignedFir (const float* input, const float* taps, int numTaps, float* output, int count, bool accumulate) noexcept
    {
        auto m = alignedBatches<LastMod16, 2> (input, taps, numTaps, output, 0, count, accumulate);
        m = alignedBatches<LastMod16, 1> (input, taps, numTaps, output, m, count, accumulate);
        Generic::firSingles (input, taps, numTaps, output, m, count, accumulate);
    }

    using FirFunction = void (*) (const float*, const float*, int, float*, int, bool) noexcept;

    template <int... R>
    constexpr std::array<FirFunction, 16> alignedFirs (std::integer_sequence<int, R...>) noexcept
    {
        return { alignedFir<R>... };
    }

    void firSymmetric (const float* input, const float* taps, int numTaps, float* output, int count, bool accumulate) noexcept
    {
        static constexpr auto aligned = alignedFirs (std::make_integer_sequence<int, 16>());

        if (numTaps >= 2 && reinterpret_cast<std::uintptr_t> (input) % 64 == 0)
            aligned[(size_t) ((numTaps - 1) % 16)] (input, taps, numTaps, output, count, accumulate);
        else
            Generic::firSymmetric (input, taps, numTaps, output, count, accumulate);
    }

    constexpr Functions withAlignedFir (Functions functions) noexcept
    {
        functions.firSymmetric = firSymmetric;
        return functions;
    }
} // namespace

const Functions& avx512() noexcept
{
    static constexpr auto functions = withAlignedFir (Generic::functions ("avx512"));
    return functions;
}
} // namespace VectorMath::Kernels
} // namespace morsello
