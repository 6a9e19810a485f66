/*
 * Builds the three bread-mode buttons, each of which sets the processor's breadMode parameter to
 * its own index when clicked. The buttons never toggle themselves: their lit state comes only from
 * show, which the window's timer calls with the parameter's current mode, so a click and host
 * automation look the same. layOut places them in one row in design units.
 */
#include "editor/ModeButtons.h"

#include "processor/PluginProcessor.h"

#include <array>

namespace morsello
{
ModeButtons::ModeButtons (MorselloAudioProcessor& owner) : processor (owner)
{
    const std::array<PanelButton*, 3> buttons { &linkButton, &mirrorButton, &freeButton };
    const std::array<const char*, 3> ids { "linkButton", "mirrorButton", "freeButton" };

    // Each button's array position is also the mode index it sets and the index into
    // kBreadModeNames, so the three arrays must keep the same order.
    for (size_t mode = 0; mode < buttons.size(); ++mode)
    {
        auto& button = *buttons[mode];
        addButton (button);
        button.setComponentID (ids[mode]);
        // A click must not light the button itself; only show, following the parameter, changes
        // which one is lit.
        button.setClickingTogglesState (false);
        button.onClick = [this, mode]
        { setBreadMode ((int) mode); };

        // A screen reader reads them as one set of choices, the present one checked.
        button.setTitle ("bread mode: " + kBreadModeNames[(int) mode]);
        button.setReportedAsChoice (true);
    }
}

void ModeButtons::setBreadMode (int modeIndex)
{
    processor.setParameterValue (parameterId (ParameterIndex::breadMode), (float) modeIndex);
}

void ModeButtons::show (BreadMode mode)
{
    // Sent without notification, so setting the state never triggers onClick and writes the
    // parameter back.
    linkButton.setToggleState (mode == BreadMode::link, juce::dontSendNotification);
    mirrorButton.setToggleState (mode == BreadMode::mirror, juce::dontSendNotification);
    freeButton.setToggleState (mode == BreadMode::free, juce::dontSendNotification);
}

void ModeButtons::layOut (const DesignGrid& grid)
{
    placeControls (grid, { { &linkButton, { 606, 570, 145, 42 } },
                           { &mirrorButton, { 760, 570, 145, 42 } },
                           { &freeButton, { 914, 570, 145, 42 } } });
}

std::vector<juce::Component*> ModeButtons::readingOrder() { return { &linkButton, &mirrorButton, &freeButton }; }
} // namespace morsello
