// The vector reverb against the framework's juce::Reverb, which it must match bit for bit: the
// same audio through both, block by block, with the same parameter changes and resets.

#include "dsp/VectorReverb.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace morsello;

namespace
{
struct ReverbCase
{
    std::string name;
    double sampleRate;
    bool stereo;
    std::vector<int> blockSizes; // cycled
    int blocksPerSetting;        // parameters change every this many blocks; 0: defaults throughout
    bool flushDenormals = true;  // the engine's setting; off, the recursions' own guard must hold
    int resetEvery = 0;          // a reset() every this many blocks; 0: never
    double totalSeconds = 0.4;
};

std::ostream& operator<< (std::ostream& stream, const ReverbCase& c)
{
    return stream << c.name;
}

// Noise bursts with a sine under them, then silence for the tail: loud, quiet and decaying
// passages all go through the combs.
class Source
{
public:
    float next (int channel) noexcept
    {
        state = state * 1664525u + 1013904223u;
        const auto noise = (float) ((double) (state >> 8) / 8388608.0 - 1.0);
        const auto phase = (double) (counter / 2) * (0.013 + 0.004 * channel);
        ++counter;
        const auto burst = (counter / 2) % 6000 < 2500 ? 1.0f : 0.0f;
        return burst * (0.6f * noise + 0.3f * (float) std::sin (phase));
    }

private:
    uint32_t state = 7u;
    int64_t counter = 0;
};

// Every field anywhere in 0..1, freeze on now and then, and the extremes often. Half the
// settings have no dry signal: beside the dry one, a difference of a unit in the last place of
// the wet signal would often round away.
juce::Reverb::Parameters randomParameters (juce::Random& random)
{
    auto value = [&random]
    {
        const auto pick = random.nextInt (8);
        return pick == 0 ? 0.0f : pick == 1 ? 1.0f
                                            : random.nextFloat();
    };

    juce::Reverb::Parameters p;
    p.roomSize = value();
    p.damping = value();
    p.wetLevel = value();
    p.dryLevel = random.nextBool() ? 0.0f : value();
    p.width = value();
    p.freezeMode = random.nextInt (6) == 0 ? 0.5f + 0.5f * random.nextFloat() : 0.49f * random.nextFloat();
    return p;
}

VectorReverb::Parameters toVector (const juce::Reverb::Parameters& p)
{
    return { p.roomSize, p.damping, p.wetLevel, p.dryLevel, p.width, p.freezeMode };
}

struct DenormalsScope
{
    explicit DenormalsScope (bool flush)
    {
        if (flush)
            noDenormals = std::make_unique<juce::ScopedNoDenormals>();
    }

    std::unique_ptr<juce::ScopedNoDenormals> noDenormals;
};

class VectorReverbMatchesFramework : public testing::TestWithParam<ReverbCase>
{
};

TEST_P (VectorReverbMatchesFramework, BitForBit)
{
    const auto& c = GetParam();
    const DenormalsScope denormals (c.flushDenormals);

    auto framework = std::make_unique<juce::Reverb>();
    auto vector = std::make_unique<VectorReverb>();
    framework->setSampleRate (c.sampleRate);
    vector->setSampleRate (c.sampleRate);

    const auto numChannels = c.stereo ? 2 : 1;
    const auto totalSamples = (int64_t) (c.totalSeconds * c.sampleRate);
    juce::Random random (42);
    Source source;
    std::array<std::vector<float>, 2> expected, actual;
    int64_t done = 0;

    for (int block = 0; done < totalSamples; ++block)
    {
        if (c.blocksPerSetting > 0 && block % c.blocksPerSetting == 0)
        {
            const auto p = randomParameters (random);
            framework->setParameters (p);
            vector->setParameters (toVector (p));
        }

        if (c.resetEvery > 0 && block > 0 && block % c.resetEvery == 0)
        {
            framework->reset();
            vector->reset();
        }

        const auto n = c.blockSizes[(size_t) block % c.blockSizes.size()];

        for (int channel = 0; channel < numChannels; ++channel)
        {
            expected[(size_t) channel].resize ((size_t) n);

            for (auto& sample : expected[(size_t) channel])
                sample = source.next (channel);

            actual[(size_t) channel] = expected[(size_t) channel];
        }

        if (c.stereo)
        {
            framework->processStereo (expected[0].data(), expected[1].data(), n);
            vector->processStereo (actual[0].data(), actual[1].data(), n);
        }
        else
        {
            framework->processMono (expected[0].data(), n);
            vector->processMono (actual[0].data(), n);
        }

        for (int channel = 0; channel < numChannels; ++channel)
        {
            if (std::memcmp (expected[(size_t) channel].data(), actual[(size_t) channel].data(), sizeof (float) * (size_t) n) == 0)
                continue;

            int first = 0;

            while (std::memcmp (&expected[(size_t) channel][(size_t) first], &actual[(size_t) channel][(size_t) first], sizeof (float)) == 0)
                ++first;

            FAIL() << "channel " << channel << " differs first at sample " << done + first << " (block " << block
                   << " of " << n << "): framework " << expected[(size_t) channel][(size_t) first] << ", vector "
                   << actual[(size_t) channel][(size_t) first];
        }

        done += n;
    }
}

// Block sizes: 1, odd ones, the engine's usual ones, and ones longer than a delay line (the
// shortest all-pass is 225 samples at 44.1 kHz, the longest comb 1640).
const std::vector<int> kMixedBlocks { 1, 7, 64, 333, 2, 512, 1999, 31, 4096, 5 };

INSTANTIATE_TEST_SUITE_P (
    Cases, VectorReverbMatchesFramework,
    testing::Values (ReverbCase { "defaults_stereo_44k_blocks512", 44100.0, true, { 512 }, 0 },
                     ReverbCase { "changes_stereo_44k_blocks512", 44100.0, true, { 512 }, 5 },
                     ReverbCase { "defaults_mono_48k_blocks1", 48000.0, false, { 1 }, 0, true, 0, 0.1 },
                     ReverbCase { "changes_stereo_44k_mixed", 44100.0, true, kMixedBlocks, 3 },
                     ReverbCase { "changes_mono_44k_mixed", 44100.0, false, kMixedBlocks, 3 },
                     ReverbCase { "changes_every_block_stereo_48k_odd", 48000.0, true, { 13, 1, 77, 3 }, 1 },
                     ReverbCase { "changes_stereo_96k_mixed", 96000.0, true, kMixedBlocks, 2 },
                     ReverbCase { "changes_mono_192k_mixed", 192000.0, false, kMixedBlocks, 2, true, 0, 0.2 },
                     ReverbCase { "changes_stereo_192k_blocks4096", 192000.0, true, { 4096 }, 1, true, 0, 0.2 },
                     ReverbCase { "changes_stereo_22k_mixed", 22050.0, true, kMixedBlocks, 2 },
                     ReverbCase { "changes_stereo_8k_mixed", 8000.0, true, kMixedBlocks, 2, true, 0, 1.0 },
                     ReverbCase { "changes_stereo_1k_mixed", 1000.0, true, kMixedBlocks, 1, true, 0, 4.0 },
                     ReverbCase { "changes_stereo_odd_rate_mixed", 44099.7, true, kMixedBlocks, 2 },
                     ReverbCase { "resets_stereo_48k_mixed", 48000.0, true, kMixedBlocks, 4, true, 5 },
                     ReverbCase { "unflushed_stereo_44k_mixed", 44100.0, true, kMixedBlocks, 3, false },
                     ReverbCase { "unflushed_mono_48k_mixed", 48000.0, false, kMixedBlocks, 3, false }),
    [] (const testing::TestParamInfo<ReverbCase>& caseInfo)
    { return caseInfo.param.name; });

// The engine prepares a slot at one rate and may prepare it again at another: both reverbs are
// taken to a second rate mid-stream (lines resized and cleared, ramps at rest) and still agree,
// with mono blocks now and then among the stereo ones.
TEST (VectorReverb, MatchesFrameworkAcrossNewRatesAndChannelCounts)
{
    const juce::ScopedNoDenormals noDenormals;
    juce::Reverb framework;
    VectorReverb vector;
    juce::Random random (3);
    Source source;

    for (const auto rate : { 44100.0, 96000.0, 96000.0, 8000.0, 48000.0 })
    {
        framework.setSampleRate (rate);
        vector.setSampleRate (rate);

        for (int block = 0; block < 40; ++block)
        {
            if (block % 7 == 0)
            {
                const auto p = randomParameters (random);
                framework.setParameters (p);
                vector.setParameters (toVector (p));
            }

            const auto n = 1 + random.nextInt (300);
            std::array<std::vector<float>, 2> expected { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };

            for (int i = 0; i < n; ++i)
                for (int channel = 0; channel < 2; ++channel)
                    expected[(size_t) channel][(size_t) i] = source.next (channel);

            auto actual = expected;

            if (block % 5 == 4)
            {
                framework.processMono (expected[0].data(), n);
                vector.processMono (actual[0].data(), n);
            }
            else
            {
                framework.processStereo (expected[0].data(), expected[1].data(), n);
                vector.processStereo (actual[0].data(), actual[1].data(), n);
            }

            ASSERT_EQ (0, std::memcmp (expected[0].data(), actual[0].data(), sizeof (float) * (size_t) n)) << "rate " << rate << " block " << block;
            ASSERT_EQ (0, std::memcmp (expected[1].data(), actual[1].data(), sizeof (float) * (size_t) n)) << "rate " << rate << " block " << block;
        }
    }
}

// A mono block runs the left channel's lines and leaves the right channel's lines and the
// second wet gain's ramp where they were: a stereo block after it, while the ramps still run
// and the right combs already sound, picks up exactly there.
TEST (VectorReverb, MonoBlockLeavesTheRightChannelAndTheSecondWetGainAlone)
{
    const juce::ScopedNoDenormals noDenormals;
    juce::Reverb framework;
    VectorReverb vector;
    framework.setSampleRate (44100.0);
    vector.setSampleRate (44100.0);
    Source source;

    auto run = [&] (int n, bool stereo)
    {
        std::array<std::vector<float>, 2> expected { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };

        for (int i = 0; i < n; ++i)
            for (int channel = 0; channel < 2; ++channel)
                expected[(size_t) channel][(size_t) i] = source.next (channel);

        auto actual = expected;

        if (stereo)
        {
            framework.processStereo (expected[0].data(), expected[1].data(), n);
            vector.processStereo (actual[0].data(), actual[1].data(), n);
        }
        else
        {
            framework.processMono (expected[0].data(), n);
            vector.processMono (actual[0].data(), n);
        }

        for (int channel = 0; channel < 2; ++channel)
            ASSERT_EQ (0, std::memcmp (expected[(size_t) channel].data(), actual[(size_t) channel].data(), sizeof (float) * (size_t) n))
                << (stereo ? "stereo" : "mono") << " block, channel " << channel;
    };

    run (2000, true); // past the longest comb: every line sounds

    juce::Reverb::Parameters p;
    p.width = 0.2f;
    p.dryLevel = 0.0f;
    p.roomSize = 0.9f;
    framework.setParameters (p);
    vector.setParameters (toVector (p));

    run (100, false);
    run (300, true);
}
} // namespace
