/*
 * Turns the settings texts of the command line into the values a render uses, by writing them into
 * the processor that SettingsHolder owns and reading them back. Recipes, recipe files and
 * NAME=VALUE assignments each change that processor's parameters, and settings() copies every
 * parameter's raw value into an EngineSettings, index for index with kParameterIds. timeline
 * applies the timed changes one after another to the same processor and takes a copy after each,
 * so it leaves the holder at the last change's settings; the starting settings must be read before
 * it is called. Unusable text ends the run through fail with the tool's exit code.
 */
#include "RenderSettings.h"

#include "processor/programs/FactoryRecipes.h"
#include "recipes/RecipeFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace morsello
{
// strtod must consume the whole trimmed text: " 2.5 " gives 2.5, "3dB" and "" give nothing, and
// "inf" or "nan" are refused by the finiteness check.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return {};

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const auto value = std::strtod (utf8.c_str(), &end);

    if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        return {};

    return value;
}

EngineSettings SettingsHolder::settings() const
{
    EngineSettings result;

    // values[i] holds the raw, not normalised, value of kParameterIds[i], so EngineSettings
    // follows that array's order.
    for (size_t i = 0; i < kParameterIds.size(); ++i)
        result.values[i] = processor.getParameterTree().getRawParameterValue (kParameterIds[i])->load();

    return result;
}

void SettingsHolder::applyRecipe (const juce::String& text)
{
    processor.applyFactoryRecipe (recipeIndex (text));
}

void SettingsHolder::loadRecipeFile (const juce::String& path)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

    // A missing file is an unusable input, exit code 3, not a command-line error.
    if (! file.existsAsFile())
        fail (badInput, "no such recipe file: " + file.getFullPathName());

    if (! RecipeFile::load (processor, file).succeeded())
        fail (badInput, "not a Morsello recipe file: " + file.getFullPathName());
}

void SettingsHolder::set (const juce::String& assignment, const juce::String& option)
{
    if (! assignment.containsChar ('='))
        fail (badCommandLine, "malformed " + option + " '" + assignment + "': expected NAME=VALUE");

    // The split is at the first '=', so " output = -3 " gives output and -3, while in "a=b=c" the
    // value is "b=c".
    const auto name = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
    auto* parameter = parameterNamed (name);

    if (parameter == nullptr)
        fail (badCommandLine, "unknown parameter '" + name + "' (see --list)");

    processor.setParameterValue (parameter->getParameterID(), plainValue (*parameter, text));
}

std::vector<TimedChange> SettingsHolder::timeline (const std::vector<juce::String>& changes)
{
    std::vector<std::pair<double, juce::String>> timed;

    for (const auto& change : changes)
    {
        // The time is the text before the first ':'; a missing colon, a non-number or a negative
        // time all give the same message.
        const auto time = parseNumber (change.upToFirstOccurrenceOf (":", false, false));

        if (! change.containsChar (':') || ! time || *time < 0.0)
            fail (badCommandLine, "malformed --change '" + change + "': expected SECONDS:NAME=VALUE, e.g. 2.5:breadType=drive");

        timed.emplace_back (*time, change.fromFirstOccurrenceOf (":", false, false));
    }

    // stable_sort keeps changes at one time in the order given, so of "2:x=1" and "2:x=2" the
    // second wins.
    std::stable_sort (timed.begin(), timed.end(), [] (const auto& a, const auto& b)
                      { return a.first < b.first; });

    std::vector<TimedChange> result;

    for (const auto& [time, assignment] : timed)
    {
        // Each change is applied on top of all earlier ones and copied whole, so the holder ends
        // at the last change's settings.
        set (assignment, "--change");
        result.push_back ({ time, settings() });
    }

    return result;
}

int SettingsHolder::recipeIndex (const juce::String& text)
{
    const auto trimmed = text.trim();

    // Only digits count as a number: "07" gives 7, "16" is refused by the count, and "123" is
    // refused by length before its value matters.
    if (trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789"))
    {
        if (trimmed.length() <= 2 && trimmed.getIntValue() < kNumFactoryRecipes)
            return trimmed.getIntValue();

        fail (badCommandLine, "no factory recipe " + trimmed + " (the recipes are 0 to 15; see --list)");
    }

    // Names match ignoring case but only as the whole trimmed text.
    for (int index = 0; index < kNumFactoryRecipes; ++index)
        if (trimmed.equalsIgnoreCase (kFactoryRecipes[(size_t) index].name))
            return index;

    fail (badCommandLine, "unknown recipe '" + trimmed + "' (see --list)");
}

juce::RangedAudioParameter* SettingsHolder::parameterNamed (const juce::String& name)
{
    // Parameter names match their ids ignoring case, so OUTPUT finds output.
    for (const auto* id : kParameterIds)
        if (name.equalsIgnoreCase (id))
            return processor.getParameterTree().getParameter (id);

    return nullptr;
}

float SettingsHolder::plainValue (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto id = parameter.getParameterID();

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        // A name is tried before a number, ignoring case, so a choice named with digits would be
        // found by name.
        const auto byName = choice->choices.indexOf (text, true);

        if (byName >= 0)
            return (float) byName;

        if (text.isNotEmpty() && text.containsOnly ("0123456789"))
        {
            // The four-digit limit keeps getIntValue within int before it is compared with the
            // number of choices.
            if (text.length() <= 4 && text.getIntValue() < choice->choices.size())
                return (float) text.getIntValue();

            fail (badCommandLine, "value " + text + " for " + id + " is outside 0.." + juce::String (choice->choices.size() - 1));
        }

        fail (badCommandLine, "unknown choice '" + text + "' for " + id + " (" + choice->choices.joinIntoString (", ") + ")");
    }

    // A value may carry the unit the host shows with it.
    auto number = text;
    const auto unit = parameter.getLabel();

    // The unit is removed ignoring case: "-3dB" and "-3 db" both become numbers, since parseNumber
    // trims the space left behind.
    if (unit.isNotEmpty() && number.endsWithIgnoreCase (unit))
        number = number.dropLastCharacters (unit.length());

    const auto value = parseNumber (number);

    if (! value)
        fail (badCommandLine, "value '" + text + "' for " + id + " is not a number");

    const auto& range = parameter.getNormalisableRange();

    // Both ends are allowed: a range of -60..6 takes -60 and 6 and refuses 6.5.
    if (*value < (double) range.start || *value > (double) range.end)
        fail (badCommandLine, "value " + text + " for " + id + " is outside " + juce::String (range.start) + ".." + juce::String (range.end));

    return (float) *value;
}
} // namespace morsello
