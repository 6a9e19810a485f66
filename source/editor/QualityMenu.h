#pragma once

#include "dsp/EngineSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace morsello
{
class MorselloAudioProcessor;

// The quality part of the window's menu (editor/EditorMenu.h): "standard" and "high", the
// current one ticked. The window shows nothing else of the setting: the menu is its only trace.
namespace QualityMenu
{
    // The part as it shows for the processor's present quality: each quality an item, whose ID is
    // its value + 1, the present one ticked.
    juce::PopupMenu makeMenu (Quality present);

    // Adds the same items, under a "quality" header, to `menu`.
    void addTo (juce::PopupMenu& menu, Quality present);

    // Applies a choice from the menu (an item's ID). Returns false, changing nothing, for an ID
    // that is not a quality item's (0 for a dismissed menu).
    bool choose (MorselloAudioProcessor& processor, int itemId);
} // namespace QualityMenu
} // namespace morsello
