// The host's own bypass (the VST3 bypass parameter the framework's wrapper adds), switched
// through the built VST3 bundle as a DAW switches it: while audio runs, in both qualities, with
// a steady tone and with noise. What a bypassed instance must give (docs/hosts.md):
// the dry input delayed by the latency it reports, reached through a fade and never in one
// sample, and on release a fresh start that fades in from the dry signal.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/EngineSettings.h"

#include <cmath>
#include <cstdio>
#include <string>

using namespace morsello;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kHighLatency = 281;

// The engine's jump transition at 48 kHz: the processed sound fades out in 15 ms and in over
// 120 ms (dsp/EngineStages.h). The windows below take a few samples more on either side.
constexpr int kFadeOut = 720;
constexpr int kFadeIn = 5760;

std::unique_ptr<juce::AudioPluginInstance> load()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, MORSELLO_VST3_BUNDLE);

    if (types.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << MORSELLO_VST3_BUNDLE;
        return {};
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], kRate, kBlock, error);

    if (instance == nullptr)
        ADD_FAILURE() << "could not load the plug-in: " << error;

    return instance;
}

// The plug-in's own chunk inside the host's (base64 in the IComponent element), and back.
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostChunk)
{
    juce::MemoryBlock component;

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostChunk.getData(), (int) hostChunk.getSize()))
        if (auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());

    return component;
}

juce::MemoryBlock hostChunkCarrying (const juce::MemoryBlock& component)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (state, chunk);
    return chunk;
}

// The quality is no parameter: the host chunk carries it ("high" as a root attribute), so it is
// set as a host restoring a project sets it.
void setQuality (juce::AudioPluginInstance& instance, bool high)
{
    juce::MemoryBlock hostChunk;
    instance.getStateInformation (hostChunk);
    const auto component = componentStateOf (hostChunk);
    auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    ASSERT_NE (xml, nullptr);

    if (high)
        xml->setAttribute ("quality", "high");
    else
        xml->removeAttribute ("quality");

    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary (*xml, changed);
    const auto chunk = hostChunkCarrying (changed);
    instance.setStateInformation (chunk.getData(), (int) chunk.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

void setParameter (juce::AudioPluginInstance& instance, ParameterIndex index, float normalised)
{
    instance.getParameters()[toIndex (index)]->setValueNotifyingHost (normalised);
}

enum class Signal
{
    tone,
    noise
};

// A 220 Hz tone at 0.4 (the right channel a quarter turn later), or white noise at 0.3.
juce::AudioBuffer<float> makeInput (Signal signal, int numSamples)
{
    juce::AudioBuffer<float> input (2, numSamples);
    juce::Random random (34);

    for (int i = 0; i < numSamples; ++i)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto phase = juce::MathConstants<double>::twoPi * 220.0 * i / kRate + channel * juce::MathConstants<double>::halfPi;
            const auto tone = (float) (0.4 * std::sin (phase));
            input.setSample (channel, i, signal == Signal::tone ? tone : 0.3f * (2.0f * random.nextFloat() - 1.0f));
        }
    }

    return input;
}

// Runs `input` through the instance in blocks of kBlock; before each block `beforeBlock (index)`
// may switch the host's bypass. Returns the output.
template <typename BeforeBlock>
juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input, BeforeBlock&& beforeBlock)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;

    for (int block = 0; block * kBlock < output.getNumSamples(); ++block)
    {
        beforeBlock (block);
        const auto start = block * kBlock;
        juce::AudioBuffer<float> piece (output.getArrayOfWritePointers(), 2, start, std::min (kBlock, output.getNumSamples() - start));
        instance.processBlock (piece, midi);
    }

    return output;
}

// The largest sample-to-sample step of either channel over [from, to).
float largestStep (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    float largest = 0.0f;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = std::max (1, from); i < std::min (to, buffer.getNumSamples()); ++i)
            largest = std::max (largest, std::abs (buffer.getSample (channel, i) - buffer.getSample (channel, i - 1)));

    return largest;
}

// The position of the largest magnitude on channel 0.
int peakPosition (const juce::AudioBuffer<float>& buffer)
{
    int position = 0;

    for (int i = 1; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (0, i)) > std::abs (buffer.getSample (0, position)))
            position = i;

    return position;
}

struct BypassCase
{
    bool high;
    Signal signal;
};

std::string nameOf (const BypassCase& c)
{
    return std::string (c.high ? "High" : "Standard") + (c.signal == Signal::tone ? "Tone" : "Noise");
}

class HostedBypass : public ::testing::TestWithParam<BypassCase>
{
};

// The bypass pressed at block 40 and released at block 80 of 140, through a wavefold filling
// (the rest of the first recipe).
TEST_P (HostedBypass, FadesToTheDelayedDryInputAndBackToAFreshStartWithoutAClick)
{
    const auto c = GetParam();
    constexpr int pressBlock = 40, releaseBlock = 80, numBlocks = 140;
    constexpr int press = pressBlock * kBlock, release = releaseBlock * kBlock;
    const auto input = makeInput (c.signal, numBlocks * kBlock);

    auto prepared = [&c]
    {
        auto instance = load();

        if (instance != nullptr)
        {
            setQuality (*instance, c.high);
            setParameter (*instance, ParameterIndex::fillingType, 6.0f / 8.0f); // wavefold
            instance->prepareToPlay (kRate, kBlock);
        }

        return instance;
    };

    const auto instance = prepared();
    ASSERT_NE (instance, nullptr);
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    const auto latency = instance->getLatencySamples();
    EXPECT_EQ (latency, c.high ? kHighLatency : 0);

    const auto output = render (*instance, input, [&] (int block)
                                {
        if (block == pressBlock)
            bypass->setValueNotifyingHost (1.0f);
        else if (block == releaseBlock)
            bypass->setValueNotifyingHost (0.0f); });

    // After the fade and until the release: the input delayed by the reported latency, bit for bit.
    int mismatches = 0, firstMismatch = -1;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = press + kFadeOut + 1; i < release; ++i)
            if (output.getSample (channel, i) != (i >= latency ? input.getSample (channel, i - latency) : 0.0f))
            {
                ++mismatches;
                firstMismatch = firstMismatch < 0 ? i : std::min (firstMismatch, i);
            }

    EXPECT_EQ (mismatches, 0) << "of the bypassed samples differ from the input " << latency
                              << " samples earlier; first at " << firstMismatch;

    // The click criterion: no step at the switches larger than the signal's own largest step,
    // the signal being the processed output away from the switches (from block 20, when the
    // start has long settled, to the press; after the release's fade) and the dry input. The
    // press is taken with the whole bypassed stretch after it, so that a step where the engine
    // goes idle counts too.
    const auto atPress = largestStep (output, press - 1, release - 1);
    const auto atRelease = largestStep (output, release - 1, release + kFadeIn + 2);
    const auto elsewhere = std::max ({ largestStep (output, 20 * kBlock, press - 1),
                                       largestStep (output, release + kFadeIn + 2, numBlocks * kBlock),
                                       largestStep (input, 1, numBlocks * kBlock) });
    std::printf ("%s: largest step at the press (and while bypassed) %.5f, at the release %.5f, elsewhere %.5f\n",
                 nameOf (c).c_str(), (double) atPress, (double) atRelease, (double) elsewhere);
    EXPECT_LE (atPress, elsewhere);
    EXPECT_LE (atRelease, elsewhere);

    // After the release: exactly what a freshly prepared instance gives when its first release
    // comes at the same sample. It was bypassed from its first block, which came late enough
    // for the delayed dry signal to be full, and never heard the sound before the bypass.
    constexpr int referenceStartBlock = releaseBlock - 4;
    const auto reference = prepared();
    ASSERT_NE (reference, nullptr);
    auto* referenceBypass = reference->getBypassParameter();
    referenceBypass->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> lateInput (2, (numBlocks - referenceStartBlock) * kBlock);

    for (int channel = 0; channel < 2; ++channel)
        lateInput.copyFrom (channel, 0, input, channel, referenceStartBlock * kBlock, lateInput.getNumSamples());

    const auto referenceOutput = render (*reference, lateInput, [&] (int block)
                                         {
        if (block == releaseBlock - referenceStartBlock)
            referenceBypass->setValueNotifyingHost (0.0f); });

    int differing = 0;
    float largestDifference = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = release; i < numBlocks * kBlock; ++i)
        {
            const auto difference = std::abs (output.getSample (channel, i) - referenceOutput.getSample (channel, i - referenceStartBlock * kBlock));
            differing += difference != 0.0f ? 1 : 0;
            largestDifference = std::max (largestDifference, difference);
        }

    EXPECT_EQ (differing, 0) << "samples after the release differ from a fresh start's; largest difference " << largestDifference;
}

INSTANTIATE_TEST_SUITE_P (QualitiesAndSignals, HostedBypass,
                          ::testing::Values (BypassCase { false, Signal::tone }, BypassCase { false, Signal::noise },
                                             BypassCase { true, Signal::tone }, BypassCase { true, Signal::noise }),
                          [] (const auto& info)
                          { return nameOf (info.param); });

// An impulse lands at the reported latency through the bypassed instance, and through the
// unbypassed one with bite at 0 (the dry side alone), in both qualities.
TEST (HostedBypassImpulse, LandsAtTheReportedLatencyBypassedOrNot)
{
    // Late enough for the first blocks' settings to have settled.
    constexpr int at = 6000;

    for (const auto high : { false, true })
    {
        for (const auto bypassed : { false, true })
        {
            const auto instance = load();
            ASSERT_NE (instance, nullptr);
            // The bite goes into the state the quality is restored with: after a restore, the
            // restored values reach the host with the next block (docs/hosts.md), so a value set
            // between the restore and that block would be told back as the restored one.
            setParameter (*instance, ParameterIndex::bite, 0.0f);
            setQuality (*instance, high);
            instance->getBypassParameter()->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
            instance->prepareToPlay (kRate, kBlock);

            juce::AudioBuffer<float> input (2, 16 * kBlock);
            input.clear();
            input.setSample (0, at, 0.5f);
            input.setSample (1, at, 0.5f);

            const auto output = render (*instance, input, [] (int) {});
            const auto position = peakPosition (output) - at;
            std::printf ("%s, %s: the impulse lands %d samples late (reported latency %d)\n",
                         high ? "high" : "standard", bypassed ? "bypassed" : "not bypassed", position, instance->getLatencySamples());

            EXPECT_EQ (instance->getLatencySamples(), high ? kHighLatency : 0);
            EXPECT_EQ (position, instance->getLatencySamples()) << (high ? "high" : "standard") << (bypassed ? ", bypassed" : "");
            EXPECT_FLOAT_EQ (output.getSample (0, at + position), 0.5f);
        }
    }
}

// With a reverb filling (the "toasted cloud" recipe) fed loud noise, the bypass pressed and,
// a while later, released on silence: the layers start from silence, so nothing of the noise
// before the bypass comes back, and the output after the release is silent.
TEST (HostedBypassReturn, BringsBackNothingOfTheSoundBeforeTheBypass)
{
    for (const auto high : { false, true })
    {
        const auto instance = load();
        ASSERT_NE (instance, nullptr);
        setQuality (*instance, high);
        instance->setCurrentProgram (1); // "toasted cloud": drive around a long reverb
        auto* bypass = instance->getBypassParameter();
        instance->prepareToPlay (kRate, kBlock);

        constexpr int pressBlock = 30, releaseBlock = 50, numBlocks = 90;
        auto input = makeInput (Signal::noise, numBlocks * kBlock);

        for (int channel = 0; channel < 2; ++channel)
            input.clear (channel, pressBlock * kBlock, (numBlocks - pressBlock) * kBlock);

        const auto output = render (*instance, input, [&] (int block)
                                    {
            if (block == pressBlock)
                bypass->setValueNotifyingHost (1.0f);
            else if (block == releaseBlock)
                bypass->setValueNotifyingHost (0.0f); });

        float beforeRelease = 0.0f, afterRelease = 0.0f;

        for (int channel = 0; channel < 2; ++channel)
        {
            beforeRelease = std::max (beforeRelease, output.getMagnitude (channel, (pressBlock - 4) * kBlock, 4 * kBlock));
            afterRelease = std::max (afterRelease, output.getMagnitude (channel, releaseBlock * kBlock, (numBlocks - releaseBlock) * kBlock));
        }

        std::printf ("%s: the reverb's level before the bypass %.4f, after the release %.6f\n",
                     high ? "high" : "standard", (double) beforeRelease, (double) afterRelease);
        EXPECT_GT (beforeRelease, 0.05f);
        EXPECT_EQ (afterRelease, 0.0f) << (high ? "high" : "standard");
    }
}
} // namespace
