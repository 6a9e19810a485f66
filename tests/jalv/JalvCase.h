#pragma once

// What the jalv restore test saves: a factory recipe chosen as a preset, then edits away from
// it, as a user leaves a project. The values are the plain ones an LV2 host sends (the bread
// kind's index, the output in dB).

#include <array>

namespace jalvcase
{
// Filter breads around a wavefold filling: no layer of it runs a modulator or noise, so nothing
// the plug-in processed before the test signal (silence, on any recipe) changes its sound, and
// a recording can be compared with the processor from its first sample to its last.
constexpr const char* recipeLabel = "folded napkin";
constexpr int recipeProgram = 13;

struct Edit
{
    const char* parameterId;
    float value;
};

// Each differs from the recipe's value (bread kind filter (0), left3 0.2, toast 0.08, bite 0.6,
// output 0 dB), and each is heard in the recordings.
constexpr std::array<Edit, 5> edits { { { "breadType", 1.0f },
                                        { "left3", 0.45f },
                                        { "toast", 0.83f },
                                        { "bite", 0.35f },
                                        { "output", -4.5f } } };
} // namespace jalvcase
