#pragma once

#include <array>
#include <vector>

namespace morsello
{
// The reverb kind's reverb: eight parallel feedback combs with a one-pole damping in each loop,
// then four all-passes in series, per channel, the right channel's delays 23 samples (at
// 44.1 kHz) longer than the left's. Its output is the framework's juce::Reverb's, bit for bit,
// for every parameter setting, rate and block size: the same linear parameter ramps (10 ms),
// the same denormal guard (+0.1 then -0.1 after each recursion), the same order of every sum,
// no fused multiply-add.
//
// The work is arranged for vector instructions. A block is taken in chunks of at most 64
// samples, no longer than the shortest line and ending before any comb's wrap, so a chunk's comb
// outputs and all-pass reads are all in the lines when it starts, and each comb's slots for it
// lie side by side:
// - the combs' outputs are summed across each channel's combs in vectors over time, straight from
//   the lines (the sums in the combs' order, from zero);
// - the damping recursions run side by side, one comb per vector lane (16 lanes in stereo, 8 in
//   mono, in SSE2 batches of 4), a chunk's outputs moved into the lanes and its new line values
//   back out by 4 x 4 transposes;
// - the all-passes run over time, four samples at a time.
//
// setSampleRate() allocates (when the delay lengths change); nothing else does.
class VectorReverb
{
public:
    // The framework's parameter set and defaults.
    struct Parameters
    {
        float roomSize = 0.5f;   // 0..1
        float damping = 0.5f;    // 0..1
        float wetLevel = 0.33f;  // 0..1
        float dryLevel = 0.4f;   // 0..1
        float width = 1.0f;      // 0..1
        float freezeMode = 0.0f; // >= 0.5 holds the tail (feedback 1, no input)
    };

    VectorReverb();

    const Parameters& getParameters() const noexcept { return parameters; }

    // New ramp targets, reached over the ramp length from the values reached so far.
    void setParameters (const Parameters& newParameters) noexcept;

    // Sizes the lines for the rate (allocating when a length changes), clears them, and sets the
    // ramps at rest on their targets.
    void setSampleRate (double sampleRate);

    // Clears the lines and the damping memories; the ramps carry on.
    void reset() noexcept;

    void processStereo (float* left, float* right, int numSamples) noexcept;
    void processMono (float* samples, int numSamples) noexcept;

    static constexpr int kNumCombs = 8, kNumAllPasses = 4, kNumChannels = 2;
    static constexpr int kLanes = kNumCombs * kNumChannels;
    static constexpr int kMaxChunk = 64;

private:
    // A value ramped linearly to its target over a fixed number of samples; a new target starts
    // a new ramp from the value reached.
    struct Ramp
    {
        float current = 0.0f, target = 0.0f, step = 0.0f;
        int countdown = 0, stepsToTarget = 0;

        void setRampLength (double sampleRate, double seconds) noexcept;
        void setTarget (float newTarget) noexcept;

        bool isRamping() const noexcept { return countdown > 0; }

        float next() noexcept
        {
            if (countdown <= 0)
                return target;

            --countdown;
            current = countdown > 0 ? current + step : target;
            return current;
        }

        // values[i] = next() for i in [0, n).
        void fill (float* values, int n) noexcept;
    };

    // A circular line whose slot at `index` is read and then rewritten each sample: a delay of
    // `length` samples. The buffer holds kBatchPadding slots more, never written, so that a batch
    // that starts before the end may be loaded whole.
    struct Line
    {
        static constexpr int kBatchPadding = 3;

        std::vector<float> buffer;
        int length = 0, index = 0;

        int size() const noexcept { return length; }
        int untilWrap() const noexcept { return length - index; }
        float* slots() noexcept { return buffer.data() + index; }
        void setSize (int size);
        void clear() noexcept;

        void advance (int n) noexcept
        {
            index += n;

            if (index >= length)
                index -= length;
        }
    };

    void updateDamping() noexcept;
    void updateChunkLength() noexcept;

    // The per-sample input, damping and feedback of the next n samples into the scratch arrays.
    void prepareChunk (int n) noexcept;

    // Runs lanes [0, numLanes) of the combs over n samples (input, damping and feedback already in
    // the scratch arrays; n no further than any comb's wrap), and sums each channel's comb outputs
    // (0 + the eight combs' outputs at each sample, in the combs' order) into wetLeft and, in
    // stereo, wetRight, for n rounded up to whole batches.
    template <int numLanes>
    void runCombs (int n) noexcept;

    // The next chunk's length: at most chunkLength and remaining, and no comb of lanes
    // [0, numLanes) wraps within it, so each comb's slots for the chunk lie side by side.
    template <int numLanes>
    int chunkFor (int remaining) const noexcept;

    // The four all-passes of a channel over n samples, in place.
    void runAllPasses (int channel, float* samples, int n) noexcept;

    Parameters parameters;
    float gain = 0.015f;
    Ramp damping, feedback, dryGain, wetGain1, wetGain2;

    std::array<Line, kLanes> combs; // lane c: channel c / 8, comb c % 8
    std::array<std::array<Line, kNumAllPasses>, kNumChannels> allPasses;
    alignas (16) std::array<float, kLanes> combMemory {}; // each comb's damping memory
    int chunkLength = 1;                                  // <= kMaxChunk and every line's size

    // Scratch for one chunk.
    alignas (16) std::array<float, kMaxChunk> input {}, dampings {}, undampings {}, feedbacks {};
    alignas (16) std::array<float, kMaxChunk> dryGains {}, wetGains1 {}, wetGains2 {};
    alignas (16) std::array<float, kMaxChunk> wetLeft {}, wetRight {};
    alignas (16) std::array<std::array<float, kLanes>, kMaxChunk> laneValues {}; // [sample][comb]
};
} // namespace morsello
