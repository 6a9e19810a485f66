#include "dsp/VectorReverb.h"

#include <xmmintrin.h>
#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace morsello
{
namespace
{
    // The delays at 44.1 kHz; other rates scale them, truncated to whole samples.
    constexpr int kCombTunings[VectorReverb::kNumCombs] { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    constexpr int kAllPassTunings[VectorReverb::kNumAllPasses] { 556, 441, 341, 225 };
    constexpr int kStereoSpread = 23;
    constexpr double kRampSeconds = 0.01;

    // Added and taken away again: any value below about 4e-9 (subnormals included) comes back as
    // zero, so a decaying recursion lands on zero rather than lingering in subnormals.
    constexpr float kDenormalGuard = 0.1f;

    // SSE2 is on every x86-64 processor: 4 lanes, 16 combs in 4 batches in stereo.
    using Batch = xsimd::batch<float, xsimd::sse2>;
    constexpr int kWidth = (int) Batch::size;
    constexpr std::size_t kBatchSize = Batch::size;

    bool isFrozen (float freezeMode) noexcept
    {
        return freezeMode >= 0.5f;
    }

    int roundUpToBatch (int n) noexcept
    {
        return (n + kWidth - 1) / kWidth * kWidth;
    }

    // Values i to i + 3 of four lines (rows[k] + i, unaligned) to four samples' lanes (value m of
    // line k at lanes + m kLanes + k, aligned).
    inline void transposeIntoLanes (float* const* rows, int i, float* lanes) noexcept
    {
        __m128 row0 = _mm_loadu_ps (rows[0] + i), row1 = _mm_loadu_ps (rows[1] + i);
        __m128 row2 = _mm_loadu_ps (rows[2] + i), row3 = _mm_loadu_ps (rows[3] + i);
        _MM_TRANSPOSE4_PS (row0, row1, row2, row3);
        _mm_store_ps (lanes, row0);
        _mm_store_ps (lanes + VectorReverb::kLanes, row1);
        _mm_store_ps (lanes + 2 * VectorReverb::kLanes, row2);
        _mm_store_ps (lanes + 3 * VectorReverb::kLanes, row3);
    }

    // And back: four samples' lanes to values i to i + 3 of four lines.
    inline void transposeOutOfLanes (const float* lanes, float* const* rows, int i) noexcept
    {
        __m128 row0 = _mm_load_ps (lanes), row1 = _mm_load_ps (lanes + VectorReverb::kLanes);
        __m128 row2 = _mm_load_ps (lanes + 2 * VectorReverb::kLanes), row3 = _mm_load_ps (lanes + 3 * VectorReverb::kLanes);
        _MM_TRANSPOSE4_PS (row0, row1, row2, row3);
        _mm_storeu_ps (rows[0] + i, row0);
        _mm_storeu_ps (rows[1] + i, row1);
        _mm_storeu_ps (rows[2] + i, row2);
        _mm_storeu_ps (rows[3] + i, row3);
    }
} // namespace

//==============================================================================
void VectorReverb::Ramp::setRampLength (double sampleRate, double seconds) noexcept
{
    stepsToTarget = (int) std::floor (seconds * sampleRate);
    current = target;
    countdown = 0;
}

void VectorReverb::Ramp::setTarget (float newTarget) noexcept
{
    if (newTarget == target)
        return;

    if (stepsToTarget <= 0)
    {
        current = target = newTarget;
        countdown = 0;
        return;
    }

    target = newTarget;
    countdown = stepsToTarget;
    step = (target - current) / (float) countdown;
}

void VectorReverb::Ramp::fill (float* values, int n) noexcept
{
    if (! isRamping())
    {
        std::fill (values, values + n, target);
        return;
    }

    for (int i = 0; i < n; ++i)
        values[i] = next();
}

//==============================================================================
void VectorReverb::Line::setSize (int newSize)
{
    // A line of no samples has no meaning; rates below about 200 Hz would ask for one.
    newSize = std::max (newSize, 1);

    if (newSize != length)
    {
        // A new buffer, so that a shorter line gives the longer one's memory back.
        buffer = std::vector<float> ((size_t) (newSize + kBatchPadding), 0.0f);
        length = newSize;
        index = 0;
    }

    clear();
}

void VectorReverb::Line::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

//==============================================================================
VectorReverb::VectorReverb()
{
    setParameters (Parameters {});
    setSampleRate (44100.0);
}

void VectorReverb::setParameters (const Parameters& newParameters) noexcept
{
    const float wetScaleFactor = 3.0f;
    const float dryScaleFactor = 2.0f;
    const float wet = newParameters.wetLevel * wetScaleFactor;

    dryGain.setTarget (newParameters.dryLevel * dryScaleFactor);
    wetGain1.setTarget (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTarget (0.5f * wet * (1.0f - newParameters.width));

    gain = isFrozen (newParameters.freezeMode) ? 0.0f : 0.015f;
    parameters = newParameters;
    updateDamping();
}

void VectorReverb::updateDamping() noexcept
{
    const float roomScaleFactor = 0.28f;
    const float roomOffset = 0.7f;
    const float dampScaleFactor = 0.4f;

    if (isFrozen (parameters.freezeMode))
    {
        damping.setTarget (0.0f);
        feedback.setTarget (1.0f);
    }
    else
    {
        damping.setTarget (parameters.damping * dampScaleFactor);
        feedback.setTarget (parameters.roomSize * roomScaleFactor + roomOffset);
    }
}

void VectorReverb::setSampleRate (double sampleRate)
{
    const auto intSampleRate = (int) sampleRate;

    for (int i = 0; i < kNumCombs; ++i)
    {
        combs[(size_t) i].setSize ((intSampleRate * kCombTunings[i]) / 44100);
        combs[(size_t) (kNumCombs + i)].setSize ((intSampleRate * (kCombTunings[i] + kStereoSpread)) / 44100);
    }

    for (int i = 0; i < kNumAllPasses; ++i)
    {
        allPasses[0][(size_t) i].setSize ((intSampleRate * kAllPassTunings[i]) / 44100);
        allPasses[1][(size_t) i].setSize ((intSampleRate * (kAllPassTunings[i] + kStereoSpread)) / 44100);
    }

    combMemory.fill (0.0f);
    updateChunkLength();

    for (auto* ramp : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        ramp->setRampLength (sampleRate, kRampSeconds);
}

void VectorReverb::updateChunkLength() noexcept
{
    chunkLength = kMaxChunk;

    for (const auto& comb : combs)
        chunkLength = std::min (chunkLength, comb.size());

    for (const auto& channel : allPasses)
        for (const auto& allPass : channel)
            chunkLength = std::min (chunkLength, allPass.size());
}

void VectorReverb::reset() noexcept
{
    for (auto& comb : combs)
        comb.clear();

    for (auto& channel : allPasses)
        for (auto& allPass : channel)
            allPass.clear();

    combMemory.fill (0.0f);
}

//==============================================================================
void VectorReverb::prepareChunk (int n) noexcept
{
    damping.fill (dampings.data(), n);
    feedback.fill (feedbacks.data(), n);

    for (int i = 0; i < n; ++i)
        undampings[(size_t) i] = 1.0f - dampings[(size_t) i];
}

template <int numLanes>
int VectorReverb::chunkFor (int remaining) const noexcept
{
    auto n = std::min (chunkLength, remaining);

    for (std::size_t c = 0; c < (std::size_t) numLanes; ++c)
        n = std::min (n, combs[c].untilWrap());

    return n;
}

template <int numLanes>
void VectorReverb::runCombs (int n) noexcept
{
    constexpr std::size_t numBatches = (std::size_t) numLanes / kBatchSize;
    // Whole batches of samples: the values past n in the last one (read from the slots after the
    // chunk's, or from the padding) are worked on and dropped.
    const auto rounded = roundUpToBatch (n);
    std::array<float*, kLanes> slots;

    for (std::size_t c = 0; c < (std::size_t) numLanes; ++c)
        slots[c] = combs[c].slots();

    // The outputs, summed across each channel's combs in batches over time.
    for (std::size_t channel = 0; channel < (std::size_t) numLanes / kNumCombs; ++channel)
    {
        auto* const sum = channel == 0 ? wetLeft.data() : wetRight.data();

        for (int i = 0; i < rounded; i += kWidth)
        {
            Batch total (0.0f);

            for (std::size_t c = channel * kNumCombs; c < (channel + 1) * kNumCombs; ++c)
                total = total + Batch::load_unaligned (slots[c] + i);

            total.store_aligned (sum + i);
        }
    }

    // Into the lanes: per group of four combs and four samples, a 4 x 4 transpose.
    for (std::size_t group = 0; group < numBatches; ++group)
        for (int i = 0; i < rounded; i += kWidth)
            transposeIntoLanes (&slots[group * kBatchSize], i, &laneValues[(size_t) i][group * kBatchSize]);

    // Each lane: memory = output (1 - damping) + memory damping, then the line's new value
    // input + memory feedback, each guarded against denormals.
    Batch memory[numBatches];

    for (std::size_t b = 0; b < numBatches; ++b)
        memory[b] = Batch::load_aligned (combMemory.data() + b * kBatchSize);

    const Batch guard (kDenormalGuard);

    for (int i = 0; i < n; ++i)
    {
        const Batch undamping (undampings[(size_t) i]), dampingNow (dampings[(size_t) i]);
        const Batch feedbackNow (feedbacks[(size_t) i]), inputNow (input[(size_t) i]);
        auto* lanes = laneValues[(size_t) i].data();

        for (std::size_t b = 0; b < numBatches; ++b)
        {
            const auto output = Batch::load_aligned (lanes + b * kBatchSize);
            auto m = output * undamping + memory[b] * dampingNow;
            m = m + guard;
            m = m - guard;
            auto next = inputNow + m * feedbackNow;
            next = next + guard;
            next = next - guard;
            memory[b] = m;
            next.store_aligned (lanes + b * kBatchSize);
        }
    }

    for (std::size_t b = 0; b < numBatches; ++b)
        memory[b].store_aligned (combMemory.data() + b * kBatchSize);

    // Out of the lanes into the lines: whole batches of samples by transposes, the rest one by one
    // (nothing past n is written).
    const auto whole = n / kWidth * kWidth;

    for (std::size_t group = 0; group < numBatches; ++group)
        for (int i = 0; i < whole; i += kWidth)
            transposeOutOfLanes (&laneValues[(size_t) i][group * kBatchSize], &slots[group * kBatchSize], i);

    for (int i = whole; i < n; ++i)
        for (std::size_t c = 0; c < (std::size_t) numLanes; ++c)
            slots[c][i] = laneValues[(size_t) i][c];

    for (std::size_t c = 0; c < (std::size_t) numLanes; ++c)
        combs[c].advance (n);
}

void VectorReverb::runAllPasses (int channel, float* samples, int n) noexcept
{
    const Batch half (0.5f), guard (kDenormalGuard);

    for (auto& allPass : allPasses[(size_t) channel])
    {
        // The chunk is no longer than the line, so every slot it reads is read before it is
        // written; a wrap splits it in two runs. A run's tail takes the same operations one
        // value at a time.
        int done = 0;

        while (done < n)
        {
            const auto run = std::min (n - done, allPass.size() - allPass.index);
            float* const line = allPass.buffer.data() + allPass.index;
            float* const values = samples + done;
            int i = 0;

            for (; i + kWidth <= run; i += kWidth)
            {
                const auto buffered = Batch::load_unaligned (line + i);
                const auto in = Batch::load_unaligned (values + i);
                auto next = in + buffered * half;
                next = next + guard;
                next = next - guard;
                next.store_unaligned (line + i);
                (buffered - in).store_unaligned (values + i);
            }

            for (; i < run; ++i)
            {
                const auto buffered = line[i];
                auto next = values[i] + buffered * 0.5f;
                next = next + kDenormalGuard;
                next = next - kDenormalGuard;
                line[i] = next;
                values[i] = buffered - values[i];
            }

            done += run;
            allPass.index += run;

            if (allPass.index >= allPass.size())
                allPass.index -= allPass.size();
        }
    }
}

//==============================================================================
void VectorReverb::processStereo (float* const left, float* const right, const int numSamples) noexcept
{
    for (int start = 0, n = 0; start < numSamples; start += n)
    {
        n = chunkFor<kLanes> (numSamples - start);
        float* __restrict l = left + start;
        float* __restrict r = right + start;

        for (int i = 0; i < n; ++i)
            input[(size_t) i] = (l[i] + r[i]) * gain;

        prepareChunk (n);
        runCombs<kLanes> (n);
        runAllPasses (0, wetLeft.data(), n);
        runAllPasses (1, wetRight.data(), n);

        dryGain.fill (dryGains.data(), n);
        wetGain1.fill (wetGains1.data(), n);
        wetGain2.fill (wetGains2.data(), n);

        for (int i = 0; i < n; ++i)
        {
            const auto outL = wetLeft[(size_t) i], outR = wetRight[(size_t) i];
            const auto dry = dryGains[(size_t) i], wet1 = wetGains1[(size_t) i], wet2 = wetGains2[(size_t) i];
            l[i] = outL * wet1 + outR * wet2 + l[i] * dry;
            r[i] = outR * wet1 + outL * wet2 + r[i] * dry;
        }
    }
}

void VectorReverb::processMono (float* const samples, const int numSamples) noexcept
{
    // One channel: the left combs and all-passes only, and the second wet gain stands still.
    for (int start = 0, n = 0; start < numSamples; start += n)
    {
        n = chunkFor<kNumCombs> (numSamples - start);
        float* __restrict s = samples + start;

        for (int i = 0; i < n; ++i)
            input[(size_t) i] = s[i] * gain;

        prepareChunk (n);
        runCombs<kNumCombs> (n);
        runAllPasses (0, wetLeft.data(), n);

        dryGain.fill (dryGains.data(), n);
        wetGain1.fill (wetGains1.data(), n);

        for (int i = 0; i < n; ++i)
            s[i] = wetLeft[(size_t) i] * wetGains1[(size_t) i] + s[i] * dryGains[(size_t) i];
    }
}
} // namespace morsello
