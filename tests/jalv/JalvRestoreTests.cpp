// Compares what jalv passed after restoring a saved state (tests/jalv/run_jalv_restore.sh, run
// before these tests) with the project's own processor given the recipe and edits that state
// was saved with (JalvCase.h).
//
// jalv's own printout cannot show the restored values (docs/hosts.md, "jalv"), so the sound
// does: the recording must equal the processor with every restored value, and must differ
// from the processor with any one edit undone.
//
// The plug-in's history before the test signal (how many blocks of silence jalv ran, on which
// recipe, before and after the restore) is not known. The saved settings run no modulator and
// no noise (JalvCase.h), so no such history changes the sound; that is checked, not assumed: the
// processor is run with several histories, which must give the same samples from first to last.

#include "JalvCase.h"
#include "processor/PluginProcessor.h"
#include "support/SignalTestHelpers.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

using namespace morsello;

namespace
{
constexpr double jackRate = 48000.0;
constexpr int jackBlockSize = 256; // the period of the test's JACK server
constexpr int signalStart = 4800;  // the test signal's 0.1 s of silence

const juce::File recordingDir { MORSELLO_JALV_RECORDING_DIR };

juce::AudioBuffer<float> readRecording (const juce::String& name)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (recordingDir.getChildFile (name + ".wav").createInputStream().release(), true));

    // Without the recordings (the tests run on their own, without their fixture), an empty
    // buffer, which the tests report as a missing recording.
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

juce::RangedAudioParameter& parameter (MorselloAudioProcessor& processor, const char* id)
{
    auto* found = processor.getParameterTree().getParameter (id);

    if (found == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);

    return *found;
}

// The recipe, then every edit except the one at `undone` (-1: none), in the plain values the
// LV2 host sent.
void applySavedSettings (MorselloAudioProcessor& processor, int undone = -1)
{
    processor.setCurrentProgram (jalvcase::recipeProgram);

    for (int i = 0; i < (int) jalvcase::edits.size(); ++i)
    {
        if (i == undone)
            continue;

        auto& edited = parameter (processor, jalvcase::edits[(size_t) i].parameterId);
        edited.setValueNotifyingHost (edited.convertTo0to1 (jalvcase::edits[(size_t) i].value));
    }
}

// A history the plug-in may have had in jalv before the test signal: blocks of silence on the
// plug-in's first recipe, then the saved settings, then more silence.
struct History
{
    int blocksBefore, blocksAfter;
};

// The processor's answer to `input`, in JACK's blocks, after a history.
juce::AudioBuffer<float> processorRender (const juce::AudioBuffer<float>& input, History history, int undoneEdit = -1)
{
    MorselloAudioProcessor processor;
    processor.prepareToPlay (jackRate, jackBlockSize);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> silence (2, jackBlockSize);

    auto runSilence = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            silence.clear();
            processor.processBlock (silence, midi);
        }
    };

    runSilence (history.blocksBefore);
    applySavedSettings (processor, undoneEdit);
    runSilence (history.blocksAfter);

    auto buffer = input;
    signaltest::processInBlocks (buffer, { jackBlockSize }, [&] (juce::AudioBuffer<float>& block)
                                 { processor.processBlock (block, midi); });
    return buffer;
}

int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return i;

    return a.getNumSamples();
}

juce::AudioBuffer<float> firstSamples (const juce::AudioBuffer<float>& buffer, int length)
{
    juce::AudioBuffer<float> part (buffer.getNumChannels(), length);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        part.copyFrom (channel, 0, buffer, channel, 0, length);

    return part;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    return std::max (signaltest::peakDifference (a, b, 0), signaltest::peakDifference (a, b, 1));
}

// The processor's render with a plain history, and how far into it every other history gives
// the same samples: settings in place before the first block or taken while running, after a
// few blocks or seconds of the first recipe, then 0.2 s or 2 s of silence. (jalv runs at least
// 0.7 s between the restore and the signal, so a restore's fade has long ended.)
struct Reference
{
    juce::AudioBuffer<float> render;
    int historyFreeLength;
};

Reference referenceFor (const juce::AudioBuffer<float>& input)
{
    constexpr History base { 0, 40 };
    Reference reference { processorRender (input, base), input.getNumSamples() };

    for (const auto history : { History { 0, 400 }, History { 3, 40 }, History { 200, 40 }, History { 200, 400 } })
        reference.historyFreeLength = std::min (reference.historyFreeLength, firstDifference (reference.render, processorRender (input, history)));

    return reference;
}

class JalvRestore : public ::testing::TestWithParam<juce::String>
{
protected:
    void SetUp() override
    {
        input = readRecording (GetParam() + "-input");
        output = readRecording (GetParam() + "-output");
        ASSERT_GT (input.getNumSamples(), 0) << "recordings from jalv in " << recordingDir.getFullPathName();
        ASSERT_EQ (input.getNumChannels(), 2);
        ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
        ASSERT_EQ (output.getNumChannels(), 2);
        reference = referenceFor (input);

        // The whole recording is compared.
        ASSERT_EQ (reference.historyFreeLength, input.getNumSamples()) << "the saved settings sound different after another history";
    }

    juce::AudioBuffer<float> input, output;
    Reference reference;
};

// "start": jalv -l loads the state as it starts; "running": jalv's "preset" command applies it
// to the running instance. Either way the recording equals the processor with the saved
// settings, sample for sample.
TEST_P (JalvRestore, PassesTheSoundOfTheRestoredState)
{
    const auto length = reference.historyFreeLength;
    EXPECT_TRUE (signaltest::bitIdentical (firstSamples (output, length), firstSamples (reference.render, length)));
    std::cout << GetParam() << ": compared " << length << " samples (" << (length - signalStart) / jackRate
              << " s of signal); largest difference " << largestDifference (output, reference.render) << std::endl;
}

// Every edit is restored, not only the recipe: with any one of them undone, the processor
// sounds different from the recording.
TEST_P (JalvRestore, EveryEditIsHeardInTheRecording)
{
    const auto length = reference.historyFreeLength;

    for (int i = 0; i < (int) jalvcase::edits.size(); ++i)
    {
        const auto undone = processorRender (input, { 0, 40 }, i);
        const auto difference = largestDifference (firstSamples (output, length), firstSamples (undone, length));
        EXPECT_GT (difference, 0.0f) << jalvcase::edits[(size_t) i].parameterId << " sounds as if not restored";
        std::cout << GetParam() << ": without " << jalvcase::edits[(size_t) i].parameterId << ", largest difference " << difference << std::endl;
    }
}

INSTANTIATE_TEST_SUITE_P (Restores, JalvRestore, ::testing::Values (juce::String ("start"), juce::String ("running")),
                          [] (const auto& restoreInfo)
                          { return restoreInfo.param.toStdString(); });

// The saved state holds what it was saved after: the recipe's program and every edit. (A
// failure here lies in saving, not in jalv's restore.)
TEST (JalvSavedState, HoldsTheRecipeAndEveryEdit)
{
    const auto text = recordingDir.getChildFile ("presets/state.lv2/state.ttl").loadFileAsString();
    const auto encoded = text.fromFirstOccurrenceOf (":StateString> \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    ASSERT_TRUE (encoded.isNotEmpty()) << "a saved state in " << recordingDir.getFullPathName();

    juce::MemoryBlock chunk;
    ASSERT_TRUE (chunk.fromBase64Encoding (encoded));
    MorselloAudioProcessor restored, expected;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    applySavedSettings (expected);

    EXPECT_EQ (restored.getCurrentProgram(), jalvcase::recipeProgram);

    for (int i = 0; i < (int) expected.getParameters().size(); ++i)
        EXPECT_EQ (restored.getParameters()[i]->getValue(), expected.getParameters()[i]->getValue()) << restored.getParameters()[i]->getName (64);
}
} // namespace
