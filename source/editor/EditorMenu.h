#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morsello
{
class MorselloAudioProcessor;

// The window's menu, opened by a right click on the window's background (not on a control), by
// Shift+F10 while the window has keyboard focus, and by a screen reader's "show
// menu" action on the window. Its parts, each under a header: quality, window size, undo and
// redo, compare, dice locks.
class EditorMenu final : private juce::MouseListener
{
public:
    // Listens to clicks on `window` itself, for as long as this object lives; `window` is the
    // editor that holds this menu.
    EditorMenu (juce::Component& window, MorselloAudioProcessor& processor);
    ~EditorMenu() override;

    // Item IDs beyond the quality's (editor/QualityMenu.h: 1 and 2).
    enum ItemId : int
    {
        smallestSize = 100,
        startSize,
        largestSize,
        undo = 200,
        redo,
        compareSwitch = 250,
        compareCopy,
        firstDiceLock = 300, // one per lock, in the order of kDiceLockNames
    };

    // The menu as it shows for the present state of the window and the processor.
    juce::PopupMenu makeMenu() const;

    // Applies a choice from the menu (an item's ID; 0, a dismissed menu, changes nothing).
    void choose (int itemId);

    // Opens the menu at the mouse, or at the window's top left corner when it is opened from the
    // keyboard or a screen reader; the choice is applied when the menu closes.
    void open (bool atMouse);

    // The text of the window's tooltip, the hint that the menu exists.
    static constexpr const char* hint = "right-click for options";

private:
    void mouseDown (const juce::MouseEvent&) override;

    juce::Component& window;
    MorselloAudioProcessor& processor;
};
} // namespace morsello
