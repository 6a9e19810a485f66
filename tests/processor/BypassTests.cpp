// The host's bypass at the processor and the engine: bypassed, the output is the dry
// input delayed by the reported latency, sample for sample, at every rate and block size; the
// switch fades like a jump; a release starts from silence and fades in from the dry signal; a
// quality change while bypassed moves the dry signal without a step. The hosted bundle's view of
// the same is in tests/host/HostBypassTest.cpp.

#include "processor/PluginProcessor.h"
#include "support/SignalTestHelpers.h"

#include <gtest/gtest.h>

using namespace morsello;

namespace
{
constexpr int kHighLatency = 281;

// A tone with a little noise on both channels (the right one different), at about 0.5.
juce::AudioBuffer<float> makeInput (int numSamples, double rate)
{
    juce::AudioBuffer<float> input (2, numSamples);
    juce::Random random (5);

    for (int i = 0; i < numSamples; ++i)
        for (int channel = 0; channel < 2; ++channel)
            input.setSample (channel, i, (float) (0.4 * std::sin (juce::MathConstants<double>::twoPi * (220.0 + 110.0 * channel) * i / rate)) + 0.05f * (random.nextFloat() - 0.5f));

    return input;
}

float largestStep (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    float largest = 0.0f;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = std::max (1, from); i < std::min (to, buffer.getNumSamples()); ++i)
            largest = std::max (largest, std::abs (buffer.getSample (channel, i) - buffer.getSample (channel, i - 1)));

    return largest;
}

// Counts the samples in [from, to) that are not the input `delay` samples earlier (0 before it).
int samplesOffTheDelayedInput (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, int delay, int from, int to)
{
    int off = 0;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = from; i < to; ++i)
            off += output.getSample (channel, i) != (i >= delay ? input.getSample (channel, i - delay) : 0.0f) ? 1 : 0;

    return off;
}

// Bypassed after the fade, the processor gives the input delayed by the latency it reports, bit
// for bit: both qualities, rates from 44.1 to 192 kHz, blocks of one sample, odd sizes, the
// prepared size and blocks longer than prepared, through processBlockBypassed as a host calls it.
TEST (Bypass, IsTheInputDelayedByTheReportedLatencyAtEveryRateAndBlockSize)
{
    constexpr int prepared = 128;

    for (const auto quality : { Quality::standard, Quality::high })
    {
        for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            MorselloAudioProcessor processor;
            processor.setQuality (quality);
            processor.setParameterValue ("fillingType", 6.0f); // wavefold
            processor.prepareToPlay (rate, prepared);
            const auto latency = processor.getLatencySamples();
            ASSERT_EQ (latency, quality == Quality::high ? kHighLatency : 0);

            const auto pressAt = (int) (rate * 0.25);
            const auto length = (int) (rate * 0.6);
            const auto input = makeInput (length, rate);
            auto output = input;
            juce::MidiBuffer midi;
            int position = 0;

            signaltest::processInBlocks (output, { 1, prepared, 7, 300, 1, 1, 64, 129 }, [&] (juce::AudioBuffer<float>& block)
                                         {
                if (position >= pressAt)
                    processor.processBlockBypassed (block, midi);
                else
                    processor.processBlock (block, midi);
                position += block.getNumSamples(); });

            // The press lands at the first block that starts at or after pressAt.
            const auto fadeEnd = pressAt + 300 + (int) std::ceil (rate * 0.015) + 1;
            SCOPED_TRACE (std::string (quality == Quality::high ? "high, " : "standard, ") + std::to_string ((int) rate) + " Hz");
            EXPECT_EQ (samplesOffTheDelayedInput (output, input, latency, fadeEnd, length), 0);
            EXPECT_TRUE (processor.getEngine().getBypassState().idle);
        }
    }
}

// After a release, the output is exactly what a freshly prepared engine makes of the same input,
// faded in from the delayed dry signal over the jump's 120 ms: dry + share * (fresh - dry), the
// share rising by the jump's step each sample. (Bite at 1 makes the fresh engine's output
// independent of its own dry side, which starts empty.) Nothing of the sound before the bypass
// reaches the output: an echo filling was fed before it.
TEST (Bypass, ReleaseFadesInAFreshEngineFromTheDelayedDrySignal)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    for (const auto quality : { Quality::standard, Quality::high })
    {
        SCOPED_TRACE (quality == Quality::high ? "high" : "standard");
        EngineSettings settings;
        settings[ParameterIndex::breadType] = (float) toIndex (BreadType::echo);
        settings[ParameterIndex::fillingType] = 2.0f; // delay
        settings[ParameterIndex::left1] = settings[ParameterIndex::left2] = settings[ParameterIndex::left3] = 0.7f;
        settings[ParameterIndex::right1] = settings[ParameterIndex::right2] = settings[ParameterIndex::right3] = 0.7f;
        settings[ParameterIndex::fill1] = settings[ParameterIndex::fill2] = settings[ParameterIndex::fill3] = settings[ParameterIndex::fill4] = 0.8f;
        settings[ParameterIndex::bite] = 1.0f;

        auto engine = std::make_unique<MorselloEngine>();
        engine->setQuality (quality);
        engine->prepare (rate, blockSize, 2, settings);

        constexpr int pressBlock = 40, releaseBlock = 80, numBlocks = 120;
        const auto input = makeInput (numBlocks * blockSize, rate);
        auto output = input;
        int block = 0;

        signaltest::processInBlocks (output, { blockSize }, [&] (juce::AudioBuffer<float>& piece)
                                     {
            engine->setBypassed (block >= pressBlock && block < releaseBlock);
            engine->process (piece, settings);
            ++block; });

        // The fresh engine, prepared at the release and given the input from there on.
        const auto release = releaseBlock * blockSize;
        auto fresh = std::make_unique<MorselloEngine>();
        fresh->setQuality (quality);
        fresh->prepare (rate, blockSize, 2, settings);
        juce::AudioBuffer<float> freshOutput (2, input.getNumSamples() - release);

        for (int channel = 0; channel < 2; ++channel)
            freshOutput.copyFrom (channel, 0, input, channel, release, freshOutput.getNumSamples());

        signaltest::processInBlocks (freshOutput, { blockSize }, [&] (juce::AudioBuffer<float>& piece)
                                     { fresh->process (piece, settings); });

        const auto latency = engine->getLatency();
        const auto step = jumpFadeInStep (rate);
        float share = 0.0f;
        int differing = 0;

        for (int i = 0; i < freshOutput.getNumSamples(); ++i)
        {
            share = std::min (share + step, 1.0f);

            for (int channel = 0; channel < 2; ++channel)
            {
                const auto n = release + i;
                const auto dry = input.getSample (channel, n - latency);
                const auto processed = freshOutput.getSample (channel, i);
                const auto expected = share < 1.0f ? dry + share * (processed - dry) : processed;
                differing += output.getSample (channel, n) != expected ? 1 : 0;
            }
        }

        EXPECT_EQ (differing, 0);
        EXPECT_EQ (share, 1.0f);
    }
}

// Pressed and released again within the 15 ms fade: the share turns round where it stands, the
// layers are never cleared, and no step is larger than the processed or the dry signal's own.
TEST (Bypass, APressAndReleaseWithinOneFadeReversesSmoothly)
{
    constexpr double rate = 48000.0;

    for (const auto quality : { Quality::standard, Quality::high })
    {
        MorselloAudioProcessor processor;
        processor.setQuality (quality);
        processor.setParameterValue ("fillingType", 6.0f); // wavefold
        processor.prepareToPlay (rate, 64);

        const auto input = makeInput (48000, rate);
        auto output = input;
        juce::MidiBuffer midi;
        int block = 0;
        float lowestShare = 1.0f;

        // Pressed for five blocks of 64 (320 samples, under the 720 of the fade).
        signaltest::processInBlocks (output, { 64 }, [&] (juce::AudioBuffer<float>& piece)
                                     {
            if (block >= 300 && block < 305)
                processor.processBlockBypassed (piece, midi);
            else
                processor.processBlock (piece, midi);

            lowestShare = std::min (lowestShare, processor.getEngine().getBypassState().processedShare);
            EXPECT_FALSE (processor.getEngine().getBypassState().idle);
            ++block; });

        SCOPED_TRACE (quality == Quality::high ? "high" : "standard");
        EXPECT_NEAR (lowestShare, 1.0f - 320.0f / 720.0f, 1.0e-4f);
        EXPECT_EQ (processor.getEngine().getBypassState().processedShare, 1.0f);

        // The fade passes between the processed output and the dry input, so both signals' own
        // steps count (the bypass never rests long enough here for the dry one to show alone).
        const auto around = largestStep (output, 300 * 64 - 1, 305 * 64 + 5760 + 1);
        const auto elsewhere = std::max ({ largestStep (output, 100 * 64, 300 * 64 - 1),
                                           largestStep (output, 305 * 64 + 5760 + 1, 48000),
                                           largestStep (input, 1, 48000) });
        EXPECT_LE (around, elsewhere);
    }
}

// A change of quality while bypassed: the reported latency changes as it always did, the
// bypassed output crossfades to the input at the new delay over the dry side's 15 ms and then
// equals it sample for sample, without a step beyond the tone's own (plus the crossfade's slope),
// while the engine stays idle.
TEST (Bypass, AQualityChangeWhileBypassedFollowsTheNewLatencyWithoutAStep)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;
    MorselloAudioProcessor processor;
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> input (2, 200 * blockSize);

    for (int i = 0; i < input.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            input.setSample (channel, i, (float) (0.4 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / rate)));

    auto output = input;
    juce::MidiBuffer midi;
    int block = 0;

    signaltest::processInBlocks (output, { blockSize }, [&] (juce::AudioBuffer<float>& piece)
                                 {
        if (block == 60)
            processor.setQuality (Quality::high);
        else if (block == 130)
            processor.setQuality (Quality::standard);

        processor.processBlockBypassed (piece, midi);
        EXPECT_TRUE (processor.getEngine().getBypassState().idle);
        ++block; });

    const auto crossfade = (int) (rate * 0.015);
    EXPECT_EQ (samplesOffTheDelayedInput (output, input, 0, 0, 60 * blockSize), 0);
    EXPECT_EQ (samplesOffTheDelayedInput (output, input, kHighLatency, 60 * blockSize + crossfade, 130 * blockSize), 0);
    EXPECT_EQ (samplesOffTheDelayedInput (output, input, 0, 130 * blockSize + crossfade, 200 * blockSize), 0);
    EXPECT_EQ (processor.getLatencySamples(), 0);

    // The tone's steps, plus at most what the linear crossfade adds between two points of it.
    const auto toneStep = largestStep (input, 1, input.getNumSamples());
    EXPECT_LE (largestStep (output, 1, output.getNumSamples()), toneStep + 0.8f / (float) crossfade);
}

// Idle, the engine runs no layer: a delay-line filling's write position stays where the clearing
// left it, however long the bypass lasts; the first block after prepare() that comes bypassed is
// taken at once, with nothing to fade from.
TEST (Bypass, AnIdleEngineRunsNoLayer)
{
    EngineSettings settings;
    settings[ParameterIndex::fillingType] = 2.0f; // delay
    settings[ParameterIndex::bite] = 0.5f;

    auto engine = std::make_unique<MorselloEngine>();
    engine->prepare (48000.0, 256, 2, settings);
    engine->setBypassed (true);

    auto input = makeInput (256, 48000.0);
    auto block = input;
    engine->process (block, settings);
    EXPECT_TRUE (engine->getBypassState().idle);
    EXPECT_TRUE (signaltest::bitIdentical (block, input));

    for (int i = 0; i < 100; ++i)
    {
        block = input;
        engine->process (block, settings);
    }

    EXPECT_EQ (engine->getLayers().filling.delayLines.writeIndex, 0);

    engine->setBypassed (false);
    block = input;
    engine->process (block, settings);
    EXPECT_FALSE (engine->getBypassState().idle);
    EXPECT_GT (engine->getLayers().filling.delayLines.writeIndex, 0);
}
} // namespace
