/*
 * Three fuzz checks each turn raw fuzzer bytes into a processor or engine run. Each returns an
 * empty string when every invariant holds, or a message naming the first one broken.
 * checkStateChunk and checkRecipeFile give the bytes to a fresh processor as a saved state or as a
 * recipe file. Both then share the helpers that read each parameter's raw value through the id
 * list and test ranges, steps and the state tree. checkEngineRun instead decodes the bytes with
 * ByteReader into a sample rate, block size, channel count, settings and up to 64 blocks of input,
 * and tests each output block. The ranges it uses are built once from a throwaway processor and
 * shared by every later run.
 */
#include "FuzzChecks.h"

#include "dsp/MorselloEngine.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "recipes/RecipeFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace morsello;

namespace fuzzchecks
{
namespace
{
    // Precondition: index lies in [0, kNumParameters); the looked-up parameter is dereferenced
    // without a null test.
    juce::RangedAudioParameter& parameterOf (const MorselloAudioProcessor& processor, int index)
    {
        return *processor.getParameterTree().getParameter (kParameterIds[(size_t) index]);
    }

    float rawValueOf (const MorselloAudioProcessor& processor, int index)
    {
        return processor.getParameterTree().getRawParameterValue (kParameterIds[(size_t) index])->load();
    }

    // Values are kept in id order, so two vectors compare position by position, as the load and
    // round-trip checks need.
    std::vector<float> valuesOf (const MorselloAudioProcessor& processor)
    {
        std::vector<float> values;

        for (int index = 0; index < kNumParameters; ++index)
            values.push_back (rawValueOf (processor, index));

        return values;
    }

    // Every raw value within its parameter's range and exactly on one of its steps.
    std::string checkParameters (const MorselloAudioProcessor& processor)
    {
        for (int index = 0; index < kNumParameters; ++index)
        {
            const auto value = rawValueOf (processor, index);
            const auto& range = parameterOf (processor, index).getNormalisableRange();

            // Written as a negated conjunction, so a NaN, for which both comparisons are false,
            // also fails here.
            if (! (value >= range.start && value <= range.end))
                return std::string (kParameterIds[(size_t) index]) + " out of range: " + std::to_string (value);

            // Exact float comparison: on a range with step 0.25, a value of 0.5 passes, but 0.6
            // snaps to 0.5 and fails.
            if (range.snapToLegalValue (value) != value)
                return std::string (kParameterIds[(size_t) index]) + " off its steps: " + std::to_string (value);
        }

        return {};
    }

    // The live tree holds one child for each parameter, with its value stored as a number: the
    // framework converts whatever text a child holds with its own unchecked reader, and a second
    // child of one parameter is read after the first.
    std::string checkTree (const MorselloAudioProcessor& processor)
    {
        const auto state = processor.getParameterTree().state;

        for (const auto* id : kParameterIds)
        {
            int children = 0;

            // Each id scans the whole tree, so a duplicate child is counted rather than skipped,
            // and a missing one gives a count of 0.
            for (const auto& child : state)
            {
                if (child["id"].toString() != id)
                    continue;

                ++children;

                if (child.hasProperty ("value") && child["value"].isString())
                    return std::string (id) + " holds its value as text";
            }

            if (children != 1)
                return std::string (id) + " has " + std::to_string (children) + " children in the tree";
        }

        return {};
    }

    // A save restored into a fresh processor gives the same values.
    std::string checkRoundTrip (MorselloAudioProcessor& processor)
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);

        MorselloAudioProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());

        // Exact equality, so any value that drifts through save and load is reported.
        if (valuesOf (restored) != valuesOf (processor))
            return "a saved state restores to other values";

        return {};
    }

    // Reads the fuzzer's bytes in order; past the end it gives zeros, so every input is a run.
    class ByteReader
    {
    public:
        ByteReader (const uint8_t* d, size_t s) : data (d), size (s) {}

        bool atEnd() const noexcept { return position >= size; }

        // Advances only while inside the data, so position never exceeds size, and atEnd stays
        // true once reached.
        uint8_t byte() noexcept { return position < size ? data[position++] : 0; }

        // The low byte first. The two reads are sequenced by hand: the operands of one `|` may
        // be evaluated in either order, and compilers differ, which once made the same input
        // a different run in another build.
        uint16_t word() noexcept
        {
            const auto low = byte();
            // Example: bytes 0x34 then 0x12 give 0x1234.
            return (uint16_t) (low | (byte() << 8));
        }

        uint32_t bits() noexcept
        {
            const auto low = word();
            // Example: words 0x1234 then 0xABCD give 0xABCD1234.
            return (uint32_t) low | ((uint32_t) word() << 16);
        }

    private:
        const uint8_t* data;
        size_t size;
        size_t position = 0;
    };

    float floatFromBits (uint32_t bits) noexcept
    {
        float value;
        // Copies the bit pattern unchanged, so any float can come out, infinities and NaNs
        // included.
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    // A value the parameter could hold: one of its steps, picked by `choice`.
    float legalValue (const juce::NormalisableRange<float>& range, uint16_t choice)
    {
        // A choice of 0 maps to the range start and 65535 to its end, before snapping to the
        // nearest step.
        return range.snapToLegalValue (range.convertFrom0to1 ((float) choice / 65535.0f));
    }

    // The parameters' ranges, taken once from the plug-in's own parameter list.
    const std::vector<juce::NormalisableRange<float>>& parameterRanges()
    {
        // A function-local static is initialised only on the first call, and the language makes
        // that happen once even with concurrent callers.
        static const auto ranges = []
        {
            MorselloAudioProcessor processor;
            std::vector<juce::NormalisableRange<float>> result;

            for (int index = 0; index < kNumParameters; ++index)
                result.push_back (parameterOf (processor, index).getNormalisableRange());

            return result;
        }();

        return ranges;
    }

    void fillBlock (juce::AudioBuffer<float>& block, int numSamples, ByteReader& reader)
    {
        // Pattern 0 gives raw bit patterns, 1 a square wave, 2 silence and 3 signed bytes; only 0
        // and 3 read further bytes per sample.
        const auto pattern = reader.byte() % 4;
        const auto period = 1 + reader.byte();

        for (int channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* samples = block.getWritePointer (channel);

            for (int i = 0; i < numSamples; ++i)
            {
                switch (pattern)
                {
                    case 0:
                        samples[i] = floatFromBits (reader.bits());
                        break;
                    case 1:
                        // With a period of 3, samples 0 to 2 are 1 and samples 3 to 5 are -1.
                        samples[i] = (i / period) % 2 == 0 ? 1.0f : -1.0f;
                        break;
                    case 2:
                        samples[i] = 0.0f;
                        break;
                    default:
                        // Byte 127 gives 1.0, while 0x80 gives -128/127, about -1.008, slightly
                        // past full scale.
                        samples[i] = (float) (int8_t) reader.byte() / 127.0f;
                        break;
                }
            }
        }
    }
} // namespace

std::string checkStateChunk (const uint8_t* data, size_t size)
{
    MorselloAudioProcessor processor;
    // Any byte sequence, empty or truncated included, is handed over as a saved state.
    processor.setStateInformation (data, (int) size);

    if (auto problem = checkParameters (processor); ! problem.empty())
        return problem;

    if (auto problem = checkTree (processor); ! problem.empty())
        return problem;

    // Runs last, on a processor whose values have already passed the range, step and tree checks.
    return checkRoundTrip (processor);
}

std::string checkRecipeFile (const uint8_t* data, size_t size)
{
    const juce::TemporaryFile temporary (RecipeFile::fileExtension);

    // An empty string counts as a passed run.
    if (! temporary.getFile().replaceWithData (data, size))
        return {}; // the file system refused: nothing to test

    MorselloAudioProcessor processor;
    const auto before = valuesOf (processor);
    const auto result = RecipeFile::load (processor, temporary.getFile());

    // A successful load may change values freely; only a failed one must leave them as they were.
    if (! result.succeeded() && valuesOf (processor) != before)
        return "a failed load changed parameters";

    if (auto problem = checkTree (processor); ! problem.empty())
        return problem;

    return checkParameters (processor);
}

std::string checkEngineRun (const uint8_t* data, size_t size)
{
    ByteReader reader (data, size);
    const auto& ranges = parameterRanges();

    // A word of 0 gives 8000 Hz and 65535 gives 384000 Hz; the next two lines give 1 to 2048
    // samples and 1 or 2 channels.
    const auto sampleRate = 8000.0 + 376000.0 * (double) reader.word() / 65535.0;
    const auto maximumBlockSize = 1 + reader.word() % 2048;
    const auto numChannels = 1 + reader.byte() % 2;

    EngineSettings settings;

    for (int index = 0; index < kNumParameters; ++index)
        settings[index] = legalValue (ranges[(size_t) index], reader.word());

    auto engine = std::make_unique<MorselloEngine>();
    engine->prepare (sampleRate, maximumBlockSize, numChannels, settings);
    juce::AudioBuffer<float> block (numChannels, maximumBlockSize);

    // Bounded, so that one input cannot run for long.
    for (int step = 0; step < 64 && ! reader.atEnd(); ++step)
    {
        // Zero to three changes per block, each to a parameter chosen by the next byte and set
        // from the following word.
        const auto changes = reader.byte() % 4;

        for (int change = 0; change < (int) changes; ++change)
        {
            const auto index = reader.byte() % kNumParameters;
            settings[index] = legalValue (ranges[(size_t) index], reader.word());
        }

        // The result ranges from 0 to maximumBlockSize, so zero-length blocks occur; for example,
        // with 512 a word of 1000 gives 1000 % 513 = 487.
        const auto numSamples = reader.word() % (maximumBlockSize + 1);
        // Wraps the first numSamples of the preallocated block's channels, so every step writes
        // into the same memory.
        juce::AudioBuffer<float> piece (block.getArrayOfWritePointers(), numChannels, 0, numSamples);
        fillBlock (piece, numSamples, reader);
        engine->process (piece, settings);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
            {
                const auto sample = piece.getSample (channel, i);

                // Negated, so a NaN output also fails.
                if (! (std::abs (sample) <= kLimiterCeiling))
                    return "step " + std::to_string (step) + ": sample " + std::to_string (i) + " of channel "
                           + std::to_string (channel) + " is " + std::to_string (sample);
            }

        // Tested after each block, so the message names the first step after which the engine
        // reports a nonzero count.
        if (engine->getGuardFirings() != 0)
            return "step " + std::to_string (step) + ": the output guard fired on finite layer input";
    }

    return {};
}
} // namespace fuzzchecks
