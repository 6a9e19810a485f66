/*
 * Builds one layer's panel from a static Layer description. The constructor fills the kind menu in
 * setUpMenu before the attachment binds it, then adds one knob for each parameter counted up from
 * firstKnob and styles it for its ground. updateCaptions keeps captions and screen-reader titles
 * in step with the menu. setKnobsInUse turns the knobs on or off.
 */
#include "editor/LayerPanel.h"

#include "editor/KnobCaptions.h"
#include "look/Palette.h"
#include "processor/Parameters.h"

namespace morsello
{
namespace
{
const char* const* breadCaptions (int kind) { return breadCaptionsFor (kind).data(); }
const char* const* fillingCaptions (int kind) { return fillingCaptionsFor (kind).data(); }
} // namespace

// Both bread menus show the one breadType, so choosing in either moves the other; both carry
// its title, and their descriptions tell them apart.
const LayerPanel::Layer LayerPanel::bread1 {
    "bread 1", ParameterIndex::breadType, ParameterIndex::left1, 3, kBreadTypeNames, breadCaptions,
    "breadDisplay", "bread kind", "the kind of both breads, on bread 1's slice", "",
    false, { 116, 252, 294, 58 }, 62, 139
};

// The filling is the one layer of these three on the amber panel, and it has neither a menu nor a
// knob description.
const LayerPanel::Layer LayerPanel::filling {
    "filling", ParameterIndex::fillingType, ParameterIndex::fill1, 4, kFillingTypeNames, fillingCaptions,
    "fillingDisplay", "filling kind", "", "",
    true, { 677, 252, 318, 58 }, 557, 147
};

const LayerPanel::Layer LayerPanel::bread2 {
    "bread 2", ParameterIndex::breadType, ParameterIndex::right1, 3, kBreadTypeNames, breadCaptions,
    "breadDisplay", "bread kind", "the kind of both breads, on bread 2's slice",
    "used in the free bread mode; link and mirror take bread 2 from bread 1",
    false, { 1264, 252, 294, 58 }, 1210, 139
};

// The members start in declared order: layer, kindBox, knobs, then kindAttachment. So setUpMenu
// can use layer and kindBox, and the knobs are added in the body once the attachment exists.
LayerPanel::LayerPanel (juce::AudioProcessorValueTreeState& parameters, const Layer& shown)
    : layer (shown),
      kindAttachment (setUpMenu (parameters), parameterId (shown.kindParameter), kindBox)
{
    for (int i = 0; i < layer.numKnobs; ++i)
    {
        // Each knob's caption starts empty, and updateCaptions below fills it. The unique_ptr
        // holds it because AttachedKnob cannot be copied.
        auto& attached = *knobs.emplace_back (std::make_unique<AttachedKnob> (parameters, layer.firstKnob + i, juce::String()));
        auto& knob = attached.knob;

        if (layer.onFillingPanel)
        {
            // The rust fill colour selects the look and feel's dark knob.
            knob.setColour (juce::Slider::rotarySliderFillColourId, Palette::rust);
            knob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
            knob.setColour (juce::Slider::textBoxBackgroundColourId, Palette::charcoal.withAlpha (0.8f));
            attached.caption.setColour (juce::Label::textColourId, Palette::cream);
        }
        else
        {
            // Bread knobs sit on the pale slices: dark text on a cream box.
            knob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::black);
            knob.setColour (juce::Slider::textBoxBackgroundColourId, Palette::cream.withAlpha (0.85f));
            knob.setColour (juce::Slider::textBoxOutlineColourId, Palette::brown.withAlpha (0.35f));
        }

        knob.setDescription (layer.knobDescription);
        addAndMakeVisible (knob);
        addAndMakeVisible (attached.caption);
    }

    // Every change of the menu's selection renames the knobs. The call after it sets the first
    // captions for the kind that the attachment has already selected.
    kindBox.onChange = [this]
    { updateCaptions(); };
    updateCaptions();
}

juce::AudioProcessorValueTreeState& LayerPanel::setUpMenu (juce::AudioProcessorValueTreeState& parameters)
{
    // IDs start at 1 because ComboBoxAttachment maps the parameter's choice index 0 to item ID 1.
    kindBox.addItemList (layer.kinds, 1);
    kindBox.setComponentID (layer.displayId);
    kindBox.setJustificationType (juce::Justification::centred);
    kindBox.setTitle (layer.menuTitle);
    kindBox.setDescription (layer.menuDescription);
    addAndMakeVisible (kindBox);
    return parameters;
}

void LayerPanel::updateCaptions()
{
    // The menu's zero-based index picks the caption table, and entry i names knob i.
    const auto* captions = layer.captionsFor (kindBox.getSelectedItemIndex());

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        knobs[i]->caption.setText (captions[i], juce::dontSendNotification);
        // Putting the layer name first keeps the two bread layers' knobs apart, even though they
        // share the same captions.
        knobs[i]->knob.retitle (juce::String (layer.name) + " " + captions[i]);
    }
}

void LayerPanel::setKnobsInUse (bool inUse)
{
    for (auto& attached : knobs)
    {
        attached->knob.setEnabled (inUse);
        // Disabled knobs are dimmed to 0.8, and enabling them again restores full opacity.
        attached->knob.setAlpha (inUse ? 1.0f : 0.8f);
    }
}

void LayerPanel::layOut (const DesignGrid& grid)
{
    std::vector<Place> places { { &kindBox, layer.menuPlace } };

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        // Knob i lies at firstKnobX + i × knobSpacing. For bread 1 that is 62, 201 and 340.
        const auto x = layer.firstKnobX + layer.knobSpacing * (int) i;
        places.push_back ({ &knobs[i]->knob, { x, 340, 120, 132 } });
        places.push_back ({ &knobs[i]->caption, { x, 477, 120, 30 } });
    }

    placeControls (grid, places);
}

std::vector<juce::Component*> LayerPanel::readingOrder()
{
    // The menu comes first, then the knobs from left to right. Captions are left out because each
    // knob's title already carries its caption.
    std::vector<juce::Component*> order { &kindBox };

    for (auto& attached : knobs)
        order.push_back (&attached->knob);

    return order;
}
} // namespace morsello
