#pragma once

// The high quality mode's shared pieces: how far a nonlinearity is oversampled, and an
// oversampled stage with the delayed dry side of its layer's mix (the triangle fold and
// its antiderivative: TriangleFold.h).

#include "dsp/EngineSettings.h"
#include "dsp/Oversampler.h"

#include <cstddef>

namespace morsello
{
// How far one nonlinearity is oversampled: its doublings (0: not at all) and the whole top-rate
// samples its own work delays by. Which kinds take which: KindOversampling.h.
struct Oversampling
{
    int stages = 0;
    int workDelay = 0;
};

// One nonlinearity's oversampler for a layer's two channels, and the layer's input delayed by
// its latency, for the layer's own dry/wet mix.
struct OversampledStage
{
    Oversampler oversampler;
    LatencyDelay dry;

    void prepare (Oversampling how, int numChannels)
    {
        oversampler.prepare (how.stages, numChannels, how.workDelay);
        dry.prepare (oversampler.getLatency(), numChannels);
    }

    void reset() noexcept
    {
        oversampler.reset();
        dry.reset();
    }

    int getLatency() const noexcept { return oversampler.getLatency(); }
    std::size_t getAllocatedBytes() const noexcept { return oversampler.getAllocatedBytes() + dry.getAllocatedBytes(); }

    // The same n base samples that went up, as they were the latency earlier: the dry side of a
    // mix with what comes down. Call once per chunk and channel, like up().
    void delayDry (int channel, const float* input, int n, float* output) noexcept
    {
        dry.write (channel, input, n);
        dry.read (channel, output, n, getLatency());
    }
};

} // namespace morsello
