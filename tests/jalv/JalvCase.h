#pragma once

// What the jalv restore test saves: a factory recipe chosen as a preset, then edits away from
// it, as a user leaves a project. The values are the plain ones an LV2 host sends (the bread
// kind's index, the output in dB).

#include <array>

namespace jalvcase
{
constexpr const char* recipeLabel = "wrong lunch";
constexpr int recipeProgram = 9;

struct Edit
{
    const char* parameterId;
    float value;
};

// Each differs from the recipe's value, and each is heard within the first 0.16 s of the test
// signal (the part of a recording that the plug-in's history does not change, see
// JalvRestoreTests.cpp): bread kind drive (1) to delay (6), left3 0.49, toast 0.58, bite 0.68,
// output 0 dB.
constexpr std::array<Edit, 5> edits { { { "breadType", 6.0f },
                                        { "left3", 0.2f },
                                        { "toast", 0.83f },
                                        { "bite", 0.35f },
                                        { "output", -4.5f } } };
} // namespace jalvcase
