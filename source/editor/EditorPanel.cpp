/*
 * Places a panel's controls and styles its buttons. placeControls scales each design rectangle,
 * sizes the panel to their union and moves every control into the panel's own coordinates.
 */
#include "editor/EditorPanel.h"

#include "look/Palette.h"

namespace morsello
{
EditorPanel::EditorPanel()
{
    // Clicks on empty parts pass through to the window, while child controls still receive theirs.
    setInterceptsMouseClicks (false, true);
}

void EditorPanel::placeControls (const DesignGrid& grid, const std::vector<Place>& places)
{
    std::vector<juce::Rectangle<int>> inWindow;
    juce::Rectangle<int> around;

    for (const auto& place : places)
    {
        inWindow.push_back (grid.place (place.design));
        around = inWindow.size() == 1 ? inWindow.back() : around.getUnion (inWindow.back());
    }

    setBounds (around);

    // Subtracting the panel's origin leaves each control on the window pixels that grid.place gave
    // it.
    for (size_t i = 0; i < places.size(); ++i)
        places[i].control->setBounds (inWindow[i] - around.getPosition());
}

void EditorPanel::addButton (PanelButton& button)
{
    addAndMakeVisible (button);
    button.setColour (juce::TextButton::textColourOffId, Palette::cream);
    button.setColour (juce::TextButton::textColourOnId, Palette::cream);
    button.setMouseClickGrabsKeyboardFocus (false);
}
} // namespace morsello
