#pragma once

#include "EngineRender.h"
#include "processor/PluginProcessor.h"

#include <optional>
#include <vector>

namespace morsello
{
// morsello-render's exit codes.
enum Exit
{
    rendered = 0,
    failed = 1,         // something unexpected went wrong
    badCommandLine = 2, // an unknown option, recipe or parameter; a bad value; a malformed change
    badInput = 3,       // an input or recipe file that cannot be used
    cannotWrite = 4     // an output that cannot be written
};

// A one-line error; thrown from anywhere below main, caught there.
struct Failure
{
    Exit code;
    juce::String message;
};

[[noreturn]] inline void fail (Exit code, const juce::String& message)
{
    throw Failure { code, message };
}

// A whole string as a finite number, or nothing.
std::optional<double> parseNumber (const juce::String& text);

// The settings of a render, held in a processor's parameters (never prepared, never run), so
// that every value is snapped and stored as the plug-in stores it. Each step fails with the
// tool's exit code and message when its text cannot be used.
class SettingsHolder
{
public:
    EngineSettings settings() const;

    // A factory recipe by name (any case) or number.
    void applyRecipe (const juce::String& text);

    // A recipe file, relative to the working folder.
    void loadRecipeFile (const juce::String& path);

    // NAME=VALUE, as --set and the part of --change after the time give it (`option` names the
    // option in messages): a plain value as the host shows it, with or without its unit, or a
    // choice by name or number.
    void set (const juce::String& assignment, const juce::String& option);

    // The changes of --change (SECONDS:NAME=VALUE) in time order, those at one time in their
    // order given; each holds every setting from its time on, on top of all before it.
    std::vector<TimedChange> timeline (const std::vector<juce::String>& changes);

    juce::AudioProcessorValueTreeState& parameters() { return processor.getParameterTree(); }

    double tailSeconds() const { return processor.getTailLengthSeconds(); }

    static int recipeIndex (const juce::String& text);

private:
    juce::RangedAudioParameter* parameterNamed (const juce::String& name);
    static float plainValue (juce::RangedAudioParameter& parameter, const juce::String& text);

    MorselloAudioProcessor processor;
};
} // namespace morsello
