#include "dsp/VectorReverb.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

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

    bool isFrozen (float freezeMode) noexcept
    {
        return freezeMode >= 0.5f;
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

    if (newSize != size())
    {
        // A new buffer, so that a shorter line gives the longer one's memory back.
        buffer = std::vector<float> ((size_t) newSize, 0.0f);
        index = 0;
    }

    clear();
}

void VectorReverb::Line::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

void VectorReverb::Line::read (float* values, int n) const noexcept
{
    const auto first = std::min (n, size() - index);
    std::memcpy (values, buffer.data() + index, sizeof (float) * (size_t) first);
    std::memcpy (values + first, buffer.data(), sizeof (float) * (size_t) (n - first));
}

void VectorReverb::Line::writeAndAdvance (const float* values, int n) noexcept
{
    const auto first = std::min (n, size() - index);
    std::memcpy (buffer.data() + index, values, sizeof (float) * (size_t) first);
    std::memcpy (buffer.data(), values + first, sizeof (float) * (size_t) (n - first));
    index += n;

    if (index >= size())
        index -= size();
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
void VectorReverb::runCombs (int n) noexcept
{
    constexpr std::size_t numBatches = (std::size_t) (numLanes / kWidth);

    for (int c = 0; c < numLanes; ++c)
        combs[(size_t) c].read (combOutputs[(size_t) c].data(), n);

    for (int i = 0; i < n; ++i)
        for (int c = 0; c < numLanes; ++c)
            laneValues[(size_t) i][(size_t) c] = combOutputs[(size_t) c][(size_t) i];

    // Each lane: memory = output (1 - damping) + memory damping, then the line's new value
    // input + memory feedback, each guarded against denormals.
    Batch memory[numBatches];

    for (std::size_t b = 0; b < numBatches; ++b)
        memory[b] = Batch::load_aligned (combMemory.data() + b * (std::size_t) kWidth);

    const Batch guard (kDenormalGuard);

    for (int i = 0; i < n; ++i)
    {
        const Batch undamping (undampings[(size_t) i]), dampingNow (dampings[(size_t) i]);
        const Batch feedbackNow (feedbacks[(size_t) i]), inputNow (input[(size_t) i]);
        auto* lanes = laneValues[(size_t) i].data();

        for (std::size_t b = 0; b < numBatches; ++b)
        {
            const auto output = Batch::load_aligned (lanes + b * (std::size_t) kWidth);
            auto m = output * undamping + memory[b] * dampingNow;
            m = m + guard;
            m = m - guard;
            auto next = inputNow + m * feedbackNow;
            next = next + guard;
            next = next - guard;
            memory[b] = m;
            next.store_aligned (lanes + b * (std::size_t) kWidth);
        }
    }

    for (std::size_t b = 0; b < numBatches; ++b)
        memory[b].store_aligned (combMemory.data() + b * (std::size_t) kWidth);

    alignas (16) std::array<float, kMaxChunk> written;

    for (int c = 0; c < numLanes; ++c)
    {
        for (int i = 0; i < n; ++i)
            written[(size_t) i] = laneValues[(size_t) i][(size_t) c];

        combs[(size_t) c].writeAndAdvance (written.data(), n);
    }
}

void VectorReverb::sumCombs (int first, float* sum, int n) const noexcept
{
    for (int i = 0; i < n; ++i)
        sum[i] = 0.0f;

    for (int c = first; c < first + kNumCombs; ++c)
    {
        const auto* output = combOutputs[(size_t) c].data();

        for (int i = 0; i < n; ++i)
            sum[i] += output[i];
    }
}

void VectorReverb::runAllPasses (int channel, float* samples, int n) noexcept
{
    for (auto& allPass : allPasses[(size_t) channel])
    {
        // The chunk is no longer than the line, so every slot it reads is read before it is
        // written; a wrap splits it in two runs.
        int done = 0;

        while (done < n)
        {
            const auto run = std::min (n - done, allPass.size() - allPass.index);
            float* __restrict line = allPass.buffer.data() + allPass.index;
            float* __restrict values = samples + done;

            for (int i = 0; i < run; ++i)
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
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto n = std::min (chunkLength, numSamples - start);
        float* __restrict l = left + start;
        float* __restrict r = right + start;

        for (int i = 0; i < n; ++i)
            input[(size_t) i] = (l[i] + r[i]) * gain;

        prepareChunk (n);
        runCombs<kLanes> (n);
        sumCombs (0, wetLeft.data(), n);
        sumCombs (kNumCombs, wetRight.data(), n);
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
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto n = std::min (chunkLength, numSamples - start);
        float* __restrict s = samples + start;

        for (int i = 0; i < n; ++i)
            input[(size_t) i] = s[i] * gain;

        prepareChunk (n);
        runCombs<kNumCombs> (n);
        sumCombs (0, wetLeft.data(), n);
        runAllPasses (0, wetLeft.data(), n);

        dryGain.fill (dryGains.data(), n);
        wetGain1.fill (wetGains1.data(), n);

        for (int i = 0; i < n; ++i)
            s[i] = wetLeft[(size_t) i] * wetGains1[(size_t) i] + s[i] * dryGains[(size_t) i];
    }
}
} // namespace morsello
