#pragma once

#include "dsp/EngineSettings.h"
#include "editor/AccessibleControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace morsello
{
// A knob bound to one parameter, with its caption: it owns the knob, the caption and the
// attachment that binds the two, and its members go attachment first, before the controls it
// refers to. The knob's component ID is the parameter's ID and the caption's that ID followed by
// "Caption". The design places a caption apart from its knob (below it, or beside the output
// slider), so the panel that holds the knob adds and places both.
//
// Set up as every knob of the window: rotary, an editable text box of 62 x 17 below it; the
// caption centred in charcoal at the plain font's 15 (the panel recolours it on a dark ground).
// A double click returns the parameter's default.
class AttachedKnob final
{
public:
    AttachedKnob (juce::AudioProcessorValueTreeState&, ParameterIndex, const juce::String& captionText);

    ParameterKnob knob;
    juce::Label caption;

private:
    // Sets up the knob and its caption before the attachment takes the parameter's range,
    // default and text over.
    juce::AudioProcessorValueTreeState& setUp (juce::AudioProcessorValueTreeState&, ParameterIndex,
                                               const juce::String& captionText);

    juce::AudioProcessorValueTreeState::SliderAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AttachedKnob)
};
} // namespace morsello
