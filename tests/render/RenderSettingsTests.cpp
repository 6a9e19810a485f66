// The renderer's settings: values, recipes and changes read from their texts as the command line
// gives them, through the plug-in's own parameters, and every text it cannot use refused with the
// tool's exit code and message.

#include "RenderSettings.h"
#include "processor/programs/FactoryRecipes.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace morsello;

namespace
{
// Runs the step and returns the Failure it throws, or an empty optional when the step returns
// normally. Any other exception passes through and fails the test.
std::optional<Failure> failureOf (const std::function<void()>& step)
{
    try
    {
        step();
    }
    catch (const Failure& failure)
    {
        return failure;
    }

    return {};
}
} // namespace

TEST (RenderSettings, ValuesAreReadAsTheHostShowsThem)
{
    SettingsHolder holder;
    holder.set ("fill2=0.7", "--set");
    holder.set ("Output = -3dB", "--set"); // any case, spaces, the unit
    holder.set ("breadType=ring mod", "--set");
    holder.set ("breadMode=2", "--set");
    holder.set ("toast=0.1234567", "--set"); // snapped to the parameter's step

    // The settings are read after all five texts have been applied to the same holder.
    const auto settings = holder.settings();
    EXPECT_NEAR (settings[ParameterIndex::fill2], 0.7f, 1.0e-6f);
    EXPECT_EQ (settings[ParameterIndex::output], -3.0f);
    // "ring mod" is read as choice 9 of breadType.
    EXPECT_EQ (settings[ParameterIndex::breadType], 9.0f);
    EXPECT_EQ (settings[ParameterIndex::breadMode], 2.0f);
    // The expected value is read back from the holder's own parameter after snapping, so the test
    // does not depend on the step size. The next check shows that snapping really changed the
    // text's value.
    EXPECT_EQ (settings[ParameterIndex::toast], holder.parameters().getRawParameterValue ("toast")->load());
    EXPECT_NE (settings[ParameterIndex::toast], 0.1234567f);
}

TEST (RenderSettings, RecipesAreFoundByNameOrNumber)
{
    // Numbers are trimmed before parsing, and names are matched in any letter case.
    EXPECT_EQ (SettingsHolder::recipeIndex (" 15 "), 15);
    EXPECT_EQ (SettingsHolder::recipeIndex ("0"), 0);
    EXPECT_EQ (SettingsHolder::recipeIndex (juce::String (kFactoryRecipes[7].name).toUpperCase()), 7);

    SettingsHolder holder;
    // Applying recipe 4 by its number through the holder must give the same raw values as the
    // processor's own applyFactoryRecipe, compared parameter by parameter.
    holder.applyRecipe ("4");
    MorselloAudioProcessor reference;
    reference.applyFactoryRecipe (4);

    for (size_t i = 0; i < kParameterIds.size(); ++i)
        EXPECT_EQ (holder.settings().values[i], reference.getParameterTree().getRawParameterValue (kParameterIds[i])->load())
            << kParameterIds[i];
}

TEST (RenderSettings, TextsThatCannotBeUsedFailWithTheToolsCodeAndMessage)
{
    SettingsHolder holder;

    struct Case
    {
        std::function<void()> step;
        Exit code;
        const char* message;
    };

    // Command-line mistakes exit with badCommandLine and a missing recipe file exits with
    // badInput. Messages are compared by prefix, so more detail may follow the expected text.
    const std::vector<Case> cases {
        { [&]
          { holder.set ("crust=1", "--set"); },
          badCommandLine, "unknown parameter 'crust' (see --list)" },
        { [&]
          { holder.set ("toast", "--set"); },
          badCommandLine, "malformed --set 'toast': expected NAME=VALUE" },
        { [&]
          { holder.set ("fill2=1.5", "--set"); },
          badCommandLine, "value 1.5 for fill2 is outside 0..1" },
        { [&]
          { holder.set ("toast=half", "--set"); },
          badCommandLine, "value 'half' for toast is not a number" },
        { [&]
          { holder.set ("fillingType=9", "--set"); },
          badCommandLine, "value 9 for fillingType is outside 0..8" },
        { [&]
          { holder.set ("breadType=toaster", "--set"); },
          badCommandLine, "unknown choice 'toaster' for breadType" },
        { [&]
          { SettingsHolder::recipeIndex ("16"); },
          badCommandLine, "no factory recipe 16" },
        { [&]
          { SettingsHolder::recipeIndex ("burnt toast"); },
          badCommandLine, "unknown recipe 'burnt toast'" },
        { [&]
          { holder.loadRecipeFile ("/nowhere/missing.morsellopreset"); },
          badInput, "no such recipe file: /nowhere/missing.morsellopreset" },
        { [&]
          { holder.timeline ({ "soon:toast=1" }); },
          badCommandLine, "malformed --change 'soon:toast=1'" },
        { [&]
          { holder.timeline ({ "-1:toast=1" }); },
          badCommandLine, "malformed --change '-1:toast=1'" },
        { [&]
          { holder.timeline ({ "1:crust=1" }); },
          badCommandLine, "unknown parameter 'crust'" },
    };

    for (const auto& c : cases)
    {
        // A step that throws nothing makes has_value false, and ASSERT stops before the empty
        // optional is read.
        const auto failure = failureOf (c.step);
        ASSERT_TRUE (failure.has_value()) << c.message;
        EXPECT_EQ (failure->code, c.code) << c.message;
        EXPECT_TRUE (failure->message.startsWith (c.message)) << failure->message;
    }
}

// Changes come in time order, those at one time in their order given, and each holds every
// setting from its time on.
TEST (RenderSettings, ChangesStackInTimeOrder)
{
    SettingsHolder holder;
    // The base setting toast=0 is what every change builds on.
    holder.set ("toast=0", "--set");
    // The changes are given out of order: the 2 s change comes first, and the two 1 s changes come
    // in the order bite, then toast.
    const auto changes = holder.timeline ({ "2:toast=1", "1:bite=0.25", "1:toast=0.5" });

    ASSERT_EQ (changes.size(), 3u);
    EXPECT_EQ (changes[0].seconds, 1.0);
    EXPECT_EQ (changes[1].seconds, 1.0);
    EXPECT_EQ (changes[2].seconds, 2.0);
    // The first change at 1 s carries only bite, so toast is still the base 0. The second change
    // at 1 s adds toast 0.5 while keeping bite.
    EXPECT_EQ (changes[0].settings[ParameterIndex::toast], 0.0f);
    EXPECT_EQ (changes[0].settings[ParameterIndex::bite], 0.25f);
    EXPECT_EQ (changes[1].settings[ParameterIndex::toast], 0.5f);
    EXPECT_EQ (changes[2].settings[ParameterIndex::toast], 1.0f);
    // The 2 s change still holds the bite value of 0.25 set by the earlier change.
    EXPECT_EQ (changes[2].settings[ParameterIndex::bite], 0.25f);
}
