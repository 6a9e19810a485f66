/*
 * Builds a knob and its caption for one parameter. The constructor calls setUp inside the
 * attachment's initialiser, so both controls are styled, given IDs and told their parameter before
 * the attachment binds the knob to the parameter.
 */
#include "editor/AttachedKnob.h"

#include "look/Palette.h"
#include "processor/Parameters.h"

namespace morsello
{
// knob and caption are declared before attachment, so they already exist when setUp touches them
// from within the attachment's initialiser.
AttachedKnob::AttachedKnob (juce::AudioProcessorValueTreeState& parameters, ParameterIndex index,
                            const juce::String& captionText)
    : attachment (setUp (parameters, index, captionText), parameterId (index), knob)
{
}

juce::AudioProcessorValueTreeState& AttachedKnob::setUp (juce::AudioProcessorValueTreeState& parameters,
                                                         ParameterIndex index, const juce::String& captionText)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 62, 17);
    knob.setDoubleClickReturnValue (true, 0.5);

    caption.setText (captionText, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setColour (juce::Label::textColourId, Palette::charcoal);
    caption.setFont (MorselloLookAndFeel::plainFont (15.0f));
    // Read as part of the knob's title.
    caption.setAccessible (false);

    const juce::String id { parameterId (index) };
    knob.setComponentID (id);
    caption.setComponentID (id + "Caption");

    // When the ID names no parameter, the knob is not given one and its parameter pointer stays
    // null.
    if (auto* parameter = parameters.getParameter (id))
        knob.setParameter (*parameter);

    // It returns the state it was given, so the whole setup can run as the attachment's first
    // constructor argument.
    return parameters;
}
} // namespace morsello
