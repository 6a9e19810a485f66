#include "editor/FinishingPanel.h"

#include "look/Palette.h"

namespace morsello
{
FinishingPanel::FinishingPanel (juce::AudioProcessorValueTreeState& parameters)
    : toastKnob (parameters, ParameterIndex::toast, "toast"),
      biteKnob (parameters, ParameterIndex::bite, "bite"),
      outputSlider (parameters, ParameterIndex::output, "output")
{
    // Toast takes the filling's dark knob (the rust fill colour selects it), bite the bread's;
    // all three text boxes keep the look and feel's colours.
    toastKnob.knob.setColour (juce::Slider::rotarySliderFillColourId, Palette::rust);

    for (auto* attached : { &toastKnob, &biteKnob, &outputSlider })
    {
        attached->caption.setColour (juce::Label::textColourId, Palette::cream);
        attached->knob.setTitle (attached->caption.getText());
        addAndMakeVisible (attached->knob);
        addAndMakeVisible (attached->caption);
    }

    outputSlider.knob.setDoubleClickReturnValue (true, 0.0);
    outputSlider.knob.setTextValueSuffix (" dB");
}

void FinishingPanel::layOut (const DesignGrid& grid)
{
    placeControls (grid, { { &toastKnob.knob, { 973, 650, 112, 116 } },
                           { &toastKnob.caption, { 973, 772, 112, 28 } },
                           { &biteKnob.knob, { 1127, 620, 152, 146 } },
                           { &biteKnob.caption, { 1148, 772, 110, 28 } },
                           { &outputSlider.caption, { 1328, 772, 88, 30 } },
                           { &outputSlider.knob, { 1425, 772, 203, 30 } } });

    // The output is a bar with its value at its right. Repeated on every layout; a slider
    // ignores settings it already has.
    outputSlider.knob.setSliderStyle (juce::Slider::LinearHorizontal);

    for (auto* attached : { &toastKnob, &biteKnob, &outputSlider })
        attached->knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 17);

    outputSlider.knob.setTextBoxStyle (juce::Slider::TextBoxRight, false, 68, 22);
}

std::vector<juce::Component*> FinishingPanel::readingOrder()
{
    return { &toastKnob.knob, &biteKnob.knob, &outputSlider.knob };
}
} // namespace morsello
