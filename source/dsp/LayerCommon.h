#pragma once

#include <algorithm>

namespace morsello
{
// What every layer kind shares, whichever processor runs it.

// Every kind but the reverb bounds its output, so no layer hands the next more than +-2.
// A NaN passes (neither comparison holds); the pipeline's output guard deals with it.
inline float clampToTwo (float y) noexcept
{
    return y < -2.0f ? -2.0f : (y > 2.0f ? 2.0f : y);
}

// A layer's output: its input moved towards its wet value by `amount` (0 dry, 1 wet), bounded.
inline float mixLayer (float dry, float wet, float amount) noexcept
{
    return clampToTwo (dry + amount * (wet - dry));
}

// An oversampled layer's mix of what came down with its delayed input:
// output[i] = mixLayer (dry[i], wet[i], amount) for i in [0, n).
inline void mixChunk (const float* dry, const float* wet, int n, float amount, float* output) noexcept
{
    for (int i = 0; i < n; ++i)
        output[i] = mixLayer (dry[i], wet[i], amount);
}

// An oversampled layer's last steps on a chunk back at its rate: the one-pole low-pass
// memory += coefficient * (wet - memory) over wet[0..n) in place, its recursion alone so that the
// memory stays in a register, then mixChunk().
inline void smoothThenMix (float* wet, int n, float coefficient, float& memory, const float* dry, float amount, float* output) noexcept
{
    auto state = memory;

    for (int i = 0; i < n; ++i)
    {
        state += coefficient * (wet[i] - state);
        wet[i] = state;
    }

    memory = state;
    mixChunk (dry, wet, n, amount, output);
}

// smoothThenMix() for a chunk of one or two channels (wet[c], dry[c] and memory[c] for channel c,
// output at channels[c] + start). With two, both recursions run in one loop, where each one's
// latency overlaps the other's; every channel gets the same operations as from smoothThenMix().
template <typename Chunk, typename Memory>
inline void smoothThenMixChannels (Chunk& wet, int numChannels, int n, float coefficient, Memory& memory, const Chunk& dry,
                                   float amount, float* const* channels, int start) noexcept
{
    if (numChannels != 2)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            smoothThenMix (wet[(size_t) channel].data(), n, coefficient, memory[(size_t) channel], dry[(size_t) channel].data(),
                           amount, channels[channel] + start);

        return;
    }

    auto* const left = wet[0].data();
    auto* const right = wet[1].data();
    auto stateLeft = memory[0], stateRight = memory[1];

    for (int i = 0; i < n; ++i)
    {
        stateLeft += coefficient * (left[i] - stateLeft);
        stateRight += coefficient * (right[i] - stateRight);
        left[i] = stateLeft;
        right[i] = stateRight;
    }

    memory[0] = stateLeft;
    memory[1] = stateRight;

    for (int channel = 0; channel < 2; ++channel)
        mixChunk (dry[(size_t) channel].data(), wet[(size_t) channel].data(), n, amount, channels[channel] + start);
}

// The length of the delay lines of the bread states and effect slots: 4 s of audio, and never
// fewer than 4096 samples.
inline int layerDelayLength (double sampleRate) noexcept
{
    return std::max (4096, (int) (4.0 * sampleRate));
}
} // namespace morsello
