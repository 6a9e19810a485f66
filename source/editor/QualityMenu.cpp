/*
 * Builds the quality section of a popup menu and turns a chosen item back into a setQuality call
 * on the processor. Item IDs are each quality's value plus one, so no item uses 0, the ID of a
 * dismissed menu.
 */
#include "editor/QualityMenu.h"

#include "processor/PluginProcessor.h"

namespace morsello
{
juce::PopupMenu QualityMenu::makeMenu (Quality present)
{
    juce::PopupMenu menu;
    addTo (menu, present);
    return menu;
}

void QualityMenu::addTo (juce::PopupMenu& menu, Quality present)
{
    menu.addSectionHeader ("quality");
    menu.addItem ((int) Quality::standard + 1, "standard", true, present == Quality::standard);
    menu.addItem ((int) Quality::high + 1, "high (less aliasing, more CPU, adds latency)", true, present == Quality::high);
}

bool QualityMenu::choose (MorselloAudioProcessor& owner, int itemId)
{
    // IDs from other sections of the same menu fall through to false, leaving them to the caller.
    if (itemId == (int) Quality::standard + 1)
        owner.setQuality (Quality::standard);
    else if (itemId == (int) Quality::high + 1)
        owner.setQuality (Quality::high);
    else
        return false;

    return true;
}
} // namespace morsello
