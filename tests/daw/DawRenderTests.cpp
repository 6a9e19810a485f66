// Compares what Ardour rendered through the built plug-in bundles (tests/daw/daw_session.lua,
// run by run_daw_sessions.sh before these tests) with the project's own processor given the
// same input, block size and settings.

#include "support/SignalTestHelpers.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <map>

using namespace morsello;

namespace
{
constexpr double dawSampleRate = 48000.0;
constexpr int dawBlockSize = 8192; // Ardour renders offline in blocks of this size
constexpr int renderLength = 48000;

// The test signal of tests/daw/test_signal.lua, computed the same way: double precision, the
// same order of operations, stored as float.
juce::AudioBuffer<float> dawTestSignal (int length = renderLength)
{
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    uint64_t state = 1;
    const auto pi = juce::MathConstants<double>::pi;

    for (int n = 4800; n < length; ++n)
    {
        state = (state * 1103515245u + 12345u) % 2147483648u;
        const auto hiss = (double) state / 2147483648.0 - 0.5;
        const auto time = (double) n;
        buffer.setSample (0, n, (float) (0.35 * std::sin (2.0 * pi * 220.0 * time / 48000.0) + 0.15 * std::sin (2.0 * pi * 1375.0 * time / 48000.0) + 0.1 * hiss));
        buffer.setSample (1, n, (float) (0.3 * std::sin (2.0 * pi * 330.0 * time / 48000.0) - 0.2 * hiss));
    }

    return buffer;
}

// One line of a FORMAT.cases file: what the DAW was asked to do for a render, and the
// parameters' normalised values it showed afterwards.
struct DawCase
{
    juce::String name;
    int program = -1;
    bool bypass = false;
    bool high = false;         // the "high" quality, set through the saved session
    bool setUpRunning = false; // set up while the DAW's engine ran
    int early = 0;             // samples by which the DAW started the test signal early (LV2)
    std::vector<std::pair<int, float>> set;
    std::vector<float> shown;
    juce::String preset; // the preset the DAW shows as the last one chosen, "-" for none
};

std::vector<DawCase> readCases (const juce::String& format)
{
    std::vector<DawCase> cases;
    juce::StringArray lines;
    lines.addLines (juce::File (MORSELLO_DAW_RENDER_DIR).getChildFile (format + ".cases").loadFileAsString());

    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");

        if (fields.size() < 5)
            continue;

        DawCase c;
        c.name = fields[0];
        c.program = fields[1].fromFirstOccurrenceOf ("program=", false, false).getIntValue();
        c.bypass = fields[2] == "bypass=1";

        for (const auto& setting : juce::StringArray::fromTokens (fields[3].fromFirstOccurrenceOf ("set=", false, false), ",", ""))
            c.set.emplace_back (setting.upToFirstOccurrenceOf (":", false, false).getIntValue(),
                                setting.fromFirstOccurrenceOf (":", false, false).getFloatValue());

        for (const auto& value : juce::StringArray::fromTokens (fields[4].fromFirstOccurrenceOf ("shown=", false, false), ",", ""))
            c.shown.push_back (value.getFloatValue());

        for (int field = 5; field < fields.size(); ++field)
        {
            if (fields[field].startsWith ("preset="))
                c.preset = fields[field].fromFirstOccurrenceOf ("preset=", false, false).replaceCharacter ('_', ' ');
            else if (fields[field] == "quality=high")
                c.high = true;
            else if (fields[field] == "setup=running")
                c.setUpRunning = true;
            else if (fields[field].startsWith ("early="))
                c.early = fields[field].fromFirstOccurrenceOf ("early=", false, false).getIntValue();
        }

        cases.push_back (c);
    }

    return cases;
}

// The two mono files of a render as one stereo buffer.
juce::AudioBuffer<float> readRender (const juce::String& format, const juce::String& name)
{
    juce::AudioBuffer<float> render;
    juce::WavAudioFormat wav;

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto file = juce::File (MORSELLO_DAW_RENDER_DIR).getChildFile (format + "-" + name + (channel == 0 ? "-L.wav" : "-R.wav"));
        auto stream = file.createInputStream();

        // Without the DAW's renders (the test run on its own, without its fixture), an empty
        // buffer, which the tests report as a missing render.
        if (stream == nullptr)
            return {};

        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

        if (reader == nullptr)
            return {};

        const auto length = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> mono (1, length);
        reader->read (&mono, 0, length, 0, true, false);

        if (channel == 0)
            render.setSize (2, length);

        render.copyFrom (channel, 0, mono, 0, 0, std::min (length, render.getNumSamples()));
    }

    return render;
}

// Applies a case's settings as the DAW was asked to: the program, then parameters in the
// normalised values the DAW sends.
void applySettings (MorselloAudioProcessor& processor, const DawCase& c)
{
    if (c.program >= 0)
        processor.setCurrentProgram (c.program);

    for (const auto& [index, value] : c.set)
        processor.getParameters()[index]->setValueNotifyingHost (value);
}

// The processor's own output for the test signal, with the history the DAW gives the plug-in:
// - VST3: the plug-in is prepared afresh for the render, with all settings in place, and fed
//   the DAW's blocks.
// - LV2: the plug-in is prepared once, when it is made; the DAW then runs it once on 1024
//   samples of silence to measure its latency, and the framework's LV2 wrapper resets nothing
//   when the DAW activates it for the render. A case set up with the engine stopped gets its
//   settings after that run. A case set up while the engine ran, or reopened, has run on
//   silence with its settings in place before the render, which for the settings of those
//   cases (no modulator, no noise) leaves the plug-in as a freshly prepared one.
juce::AudioBuffer<float> processorRender (const DawCase& c, const juce::String& format)
{
    MorselloAudioProcessor processor;
    // In "high" the DAW runs the plug-in on past the render for the latency it compensates.
    const auto length = renderLength + (c.high ? MorselloEngine::latencyOf (Quality::high) : 0);
    // A signal the DAW started early: the plug-in ran on its first samples (silence) just before
    // the render, and the render holds the rest.
    const auto signal = dawTestSignal (length + c.early);
    juce::AudioBuffer<float> buffer (2, length);

    for (int channel = 0; channel < 2; ++channel)
        buffer.copyFrom (channel, 0, signal, channel, c.early, length);

    juce::MidiBuffer midi;

    if (format == "lv2" && ! c.name.contains ("-reopened") && ! c.setUpRunning)
    {
        processor.prepareToPlay (dawSampleRate, dawBlockSize);
        juce::AudioBuffer<float> latencyRun (2, 1024);
        latencyRun.clear();
        processor.processBlock (latencyRun, midi);
        applySettings (processor, c);
    }
    else
    {
        applySettings (processor, c);

        if (c.high)
            processor.setQuality (Quality::high);

        processor.prepareToPlay (dawSampleRate, dawBlockSize);
    }

    if (c.early > 0)
    {
        juce::AudioBuffer<float> earlyRun (2, c.early);
        earlyRun.clear();
        processor.processBlock (earlyRun, midi);
    }

    signaltest::processInBlocks (buffer, { dawBlockSize }, [&] (juce::AudioBuffer<float>& block)
                                 {
        if (c.bypass)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi); });

    return buffer;
}

// The processor's output from `samples` on, zero after its end, `length` samples long: what
// the DAW's latency compensation makes of an output that many samples late.
juce::AudioBuffer<float> earlierBy (const juce::AudioBuffer<float>& buffer, int samples, int length)
{
    juce::AudioBuffer<float> result (buffer.getNumChannels(), length);
    result.clear();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        result.copyFrom (channel, 0, buffer, channel, samples, std::max (0, std::min (length, buffer.getNumSamples() - samples)));

    return result;
}

class DawRender : public ::testing::TestWithParam<juce::String>
{
};

// Every render the DAW made equals the processor's and shows the values the processor holds.
// VST3 renders are equal sample for sample, and so are LV2 renders set up with the engine
// running or reopened. LV2 renders set up with the engine stopped differ by up to two float
// steps in the first 15 ms after the sound starts, where the plug-in fades from its old
// settings to the new ones: the DAW's LV2 path changes the last bits there (see docs/hosts.md),
// and nowhere else. The largest difference is printed for the record.
TEST_P (DawRender, EveryRenderEqualsTheProcessorsOwnOutput)
{
    const auto format = GetParam();
    const auto cases = readCases (format);
    ASSERT_GE (cases.size(), format == "vst3" ? 9u : 10u) << "renders from the DAW in " << MORSELLO_DAW_RENDER_DIR << " for " << format;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((format + " " + c.name).toStdString());
        const auto render = readRender (format, c.name);
        ASSERT_EQ (render.getNumSamples(), renderLength);

        auto expected = processorRender (c, format);

        // The DAW's bounce compensates the latency the plug-in reports: it takes that many
        // samples off the front of the plug-in's output (and runs on past the end for them).
        if (c.high)
            expected = earlierBy (expected, MorselloEngine::latencyOf (Quality::high), render.getNumSamples());

        std::cout << format << " " << c.name << ": largest difference "
                  << std::max (signaltest::peakDifference (render, expected, 0), signaltest::peakDifference (render, expected, 1))
                  << ", peak " << signaltest::peakOf (expected) << std::endl;

        const auto fadesInTheRender = format == "lv2" && ! c.name.contains ("-reopened") && ! c.setUpRunning;
        EXPECT_TRUE (signaltest::samplesMatch (render, expected, fadesInTheRender ? 1.2e-7f : 0.0f));

        if (fadesInTheRender)
        {
            auto fromSettled = [] (const juce::AudioBuffer<float>& buffer)
            {
                constexpr int settled = 4800 + 720; // after the 15 ms fade to the new settings
                juce::AudioBuffer<float> part (2, renderLength - settled);

                for (int channel = 0; channel < 2; ++channel)
                    part.copyFrom (channel, 0, buffer, channel, settled, renderLength - settled);

                return part;
            };

            EXPECT_TRUE (signaltest::bitIdentical (fromSettled (render), fromSettled (expected)));
        }

        // A program chosen while the engine is stopped reaches the DAW with the first block
        // after it, and the DAW then shows the program's values over edits made before that
        // block, while the plug-in plays and saves the edits (docs/hosts.md). The reopened
        // project shows the edits again; that is checked below and by DawReload.
        if (format == "vst3" && c.name != "before-reload-stopped")
        {
            MorselloAudioProcessor processor;
            applySettings (processor, c);
            ASSERT_EQ (c.shown.size(), 16u);

            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR (c.shown[(size_t) i], processor.getParameters()[i]->getValue(), 1.0e-6f) << kParameterIds[(size_t) i];
        }
    }
}

// A reopened project sounds, reads and shows its program as it did when it was saved, whether
// the DAW's engine ran while it opened or not, for each way the user set it up: a program with
// the engine running, then edits; a program and edits with the engine stopped; edits alone;
// for LV2 also a user preset (a recipe and edits) loaded with the engine running and stopped.
// (The DAW selects the program it remembers around the restore of the plug-in's state.)
class DawReload : public ::testing::TestWithParam<juce::String>
{
};

// The DAW stores the values it shows as text, so a value can come back a float step away.
testing::AssertionResult sameValues (const std::vector<float>& actual, const std::vector<float>& expected)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << actual.size() << " values instead of " << expected.size();

    for (size_t i = 0; i < actual.size(); ++i)
        if (std::abs (actual[i] - expected[i]) > 1.0e-6f)
            return testing::AssertionFailure() << kParameterIds[i] << " is " << actual[i] << " instead of " << expected[i];

    return testing::AssertionSuccess();
}

// The part of a render from sample `from` of a signal that came on time. A render whose signal
// the DAW started `early` samples early holds that sample at `from - early`; two renders are
// compared over what both hold, from the larger of their early counts (`latest`) on.
juce::AudioBuffer<float> commonPart (const juce::AudioBuffer<float>& render, int early, int latest, int from)
{
    const auto start = std::max (from, latest);
    const auto length = std::max (0, renderLength - start);
    juce::AudioBuffer<float> part (2, length);

    for (int channel = 0; channel < 2 && length > 0 && render.getNumSamples() == renderLength; ++channel)
        part.copyFrom (channel, 0, render, channel, start - early, length);

    return part;
}

// One past the last sample at which two renders differ (0 for equal ones).
int endOfDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = a.getNumSamples(); --i >= 0;)
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return i + 1;

    return 0;
}

TEST_P (DawReload, ReopenedProjectRestoresValuesSoundAndProgram)
{
    const auto format = GetParam();
    const auto cases = readCases (format);
    std::map<juce::String, DawCase> byName;

    for (const auto& c : cases)
        byName[c.name] = c;

    // FORMAT.live: "NAME shown=V,..." per reopened case, read while the engine still ran.
    std::map<juce::String, std::vector<float>> live;
    juce::StringArray liveLines;
    liveLines.addLines (juce::File (MORSELLO_DAW_RENDER_DIR).getChildFile (format + ".live").loadFileAsString());

    for (const auto& line : liveLines)
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");

        if (fields.size() < 2)
            continue;

        for (const auto& value : juce::StringArray::fromTokens (fields[1].fromFirstOccurrenceOf ("shown=", false, false), ",", ""))
            live[fields[0]].push_back (value.getFloatValue());
    }

    std::vector<juce::String> saved { "reload", "reload-stopped", "reload-edits" };

    if (format == "lv2")
        saved.insert (saved.end(), { "reload-preset", "reload-preset-stopped" });

    for (const auto& name : saved)
    {
        for (const auto* reopen : { "-reopened", "-reopened-running" })
        {
            SCOPED_TRACE ((format + " " + name + reopen).toStdString());
            ASSERT_EQ (byName.count ("before-" + name), 1u) << "renders from the DAW in " << MORSELLO_DAW_RENDER_DIR;
            ASSERT_EQ (byName.count (name + reopen), 1u) << "renders from the DAW in " << MORSELLO_DAW_RENDER_DIR;
            const auto& before = byName["before-" + name];
            const auto& after = byName[name + reopen];

            // Set up with the engine stopped, the VST3 showed the program's values before the
            // save (see DawRender); reopened, it shows the values the user set. The DAW's LV2
            // controls show only what the DAW itself sent, and nothing after a reopen (see
            // docs/hosts.md): for LV2 the sound and the preset show what was restored.
            if (format == "vst3")
            {
                const auto& savedValues = name == "reload-stopped" ? byName["before-reload"].shown : before.shown;
                EXPECT_TRUE (sameValues (after.shown, savedValues));
            }

            EXPECT_EQ (after.preset, before.preset);

            if (before.program >= 0)
            {
                EXPECT_NE (after.preset, "-") << "the program chosen is shown";
            }

            // With the engine running, also what the DAW showed before it stopped the engine for
            // the render (and so before anything was prepared again).
            if (juce::String (reopen) == "-reopened-running" && format == "vst3")
            {
                ASSERT_EQ (live.count (name), 1u) << "values the DAW showed while running, in " << MORSELLO_DAW_RENDER_DIR;
                EXPECT_TRUE (sameValues (live[name], after.shown)) << "shown while the engine ran";
            }

            // An LV2 case set up with the engine stopped took its settings with the first block
            // of the render before saving, so that render glides from the old settings to the
            // new ones (DawRender checks the glide against the processor); the reopened one
            // starts on them. They are compared from where the processor's two renders agree
            // for good, which must be within 0.3 s of the settings' arrival.
            int settled = 0;

            if (format == "lv2" && ! before.setUpRunning)
            {
                auto gliding = before, onTime = after;
                gliding.early = onTime.early = 0;
                settled = endOfDifference (processorRender (gliding, format), processorRender (onTime, format));
                EXPECT_LT (settled, 14400) << "the glide to the saved settings ends within 0.3 s";
            }

            // A render whose signal the DAW started early (LV2) is compared over what both
            // renders hold.
            const auto latest = std::max (before.early, after.early);
            const auto beforeRender = commonPart (readRender (format, before.name), before.early, latest, settled);
            const auto afterRender = commonPart (readRender (format, after.name), after.early, latest, settled);
            ASSERT_EQ (afterRender.getNumSamples(), renderLength - std::max (latest, settled));
            EXPECT_TRUE (signaltest::bitIdentical (afterRender, beforeRender))
                << "largest difference " << std::max (signaltest::peakDifference (afterRender, beforeRender, 0),
                                                      signaltest::peakDifference (afterRender, beforeRender, 1));
        }
    }
}

// The DAW's own bypass of the VST3 in "high". Bypassed, the plug-in gives the dry
// input 281 samples late, as late as its processed sound, which is what it reports; the DAW's
// bounce takes those 281 samples back, so the render is the test signal itself, in place, sample
// for sample. (The framework's default bypass passed the input through undelayed, and the
// compensation then put the whole track 281 samples early: its sound began at 4519, not 4800.)
TEST (DawBypass, HighQualityBypassRendersTheDrySignalShiftedByTheReportedLatency)
{
    const auto render = readRender ("vst3", "bypass-high");
    ASSERT_EQ (render.getNumSamples(), renderLength) << "renders from the DAW in " << MORSELLO_DAW_RENDER_DIR;

    const auto cases = readCases ("vst3");
    const auto found = std::find_if (cases.begin(), cases.end(), [] (const DawCase& c)
                                     { return c.name == "bypass-high"; });
    ASSERT_NE (found, cases.end());
    EXPECT_TRUE (found->high);
    EXPECT_TRUE (found->bypass);

    MorselloAudioProcessor processor;
    processor.setQuality (Quality::high);
    EXPECT_EQ (processor.getLatencySamples(), 281);

    int firstSound = -1;

    for (int i = 0; i < renderLength && firstSound < 0; ++i)
        if (render.getSample (0, i) != 0.0f)
            firstSound = i;

    std::cout << "vst3 bypass-high: the sound starts at sample " << firstSound << " (the signal's at 4800)" << std::endl;
    EXPECT_EQ (firstSound, 4800);
    EXPECT_TRUE (signaltest::bitIdentical (render, dawTestSignal()));
}

INSTANTIATE_TEST_SUITE_P (Formats, DawRender, ::testing::Values (juce::String ("vst3"), juce::String ("lv2")),
                          [] (const auto& formatInfo)
                          { return formatInfo.param.toStdString(); });
INSTANTIATE_TEST_SUITE_P (Formats, DawReload, ::testing::Values (juce::String ("vst3"), juce::String ("lv2")),
                          [] (const auto& formatInfo)
                          { return formatInfo.param.toStdString(); });
} // namespace
