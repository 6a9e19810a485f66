#pragma once

#include "editor/AttachedKnob.h"
#include "editor/EditorPanel.h"

#include <memory>
#include <vector>

namespace morsello
{
// One layer of the sandwich (bread 1, the filling or bread 2): its kind menu, shown as a
// display, and its knobs with their captions. What a knob does depends on the layer's kind, so
// the captions, and the titles a screen reader reads ("bread 1 cut"), follow the menu.
class LayerPanel final : public EditorPanel
{
public:
    // What tells the three layers apart.
    struct Layer
    {
        const char* name; // starts each knob's title: "bread 1", "filling", "bread 2"
        ParameterIndex kindParameter, firstKnob;
        int numKnobs;
        const juce::StringArray& kinds;               // the menu's items, item IDs 1..N
        const char* const* (*captionsFor) (int kind); // a caption per knob for a menu index
        const char* displayId;                        // the look and feel draws the menu as this display
        const char* menuTitle;
        const char* menuDescription;    // may be empty
        const char* knobDescription;    // may be empty
        bool onFillingPanel;            // dark knobs and cream captions on the amber panel
        juce::Rectangle<int> menuPlace; // in the design grid
        int firstKnobX, knobSpacing;    // knobs and captions in a row below the menu
    };

    static const Layer bread1, filling, bread2;

    LayerPanel (juce::AudioProcessorValueTreeState&, const Layer&);

    void layOut (const DesignGrid&) override;
    std::vector<juce::Component*> readingOrder() override;

    // Outside the free mode the engine takes bread 2's knobs from bread 1, so bread 2's own only
    // show their stored values: disabled and dimmed.
    void setKnobsInUse (bool inUse);

private:
    // Fills the menu before the attachment selects the parameter's kind in it.
    juce::AudioProcessorValueTreeState& setUpMenu (juce::AudioProcessorValueTreeState&);
    void updateCaptions();

    const Layer& layer;
    PanelMenu kindBox;
    std::vector<std::unique_ptr<AttachedKnob>> knobs;
    juce::AudioProcessorValueTreeState::ComboBoxAttachment kindAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerPanel)
};
} // namespace morsello
