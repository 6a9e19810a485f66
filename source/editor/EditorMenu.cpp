#include "editor/EditorMenu.h"

#include "editor/QualityMenu.h"
#include "processor/PluginProcessor.h"

#include <tuple>

namespace morsello
{
namespace
{
using WindowSize = MorselloAudioProcessor::WindowSize;

struct SizeItem
{
    int id;
    const char* name;
    WindowSize size;
};

// The smallest and largest are the resize limits; the start size is the one a new instance
// opens at.
const SizeItem sizeItems[] {
    { EditorMenu::smallestSize, "smallest", MorselloAudioProcessor::smallestWindowSize },
    { EditorMenu::startSize, "start size", MorselloAudioProcessor::startWindowSize },
    { EditorMenu::largestSize, "largest", MorselloAudioProcessor::largestWindowSize },
};
} // namespace

EditorMenu::EditorMenu (juce::Component& windowToWatch, MorselloAudioProcessor& owner)
    : window (windowToWatch), processor (owner)
{
    window.addMouseListener (this, false);
}

EditorMenu::~EditorMenu()
{
    window.removeMouseListener (this);
}

juce::PopupMenu EditorMenu::makeMenu() const
{
    juce::PopupMenu menu;
    QualityMenu::addTo (menu, processor.getQuality());

    menu.addSectionHeader ("window size");
    const WindowSize present { window.getWidth(), window.getHeight() };

    for (const auto& item : sizeItems)
        menu.addItem (item.id, juce::String (item.name) + " (" + juce::String (item.size.width) + " x " + juce::String (item.size.height) + ")",
                      true, present == item.size);

    // Undo and redo name the step they take back or again, greyed when there is none.
    menu.addSectionHeader ("undo");
    const auto& history = processor.getHistory();

    for (const auto& [id, verb, name, key] : { std::tuple { (int) undo, "undo", history.getUndoName(), "Ctrl+Z" },
                                               std::tuple { (int) redo, "redo", history.getRedoName(), "Ctrl+Shift+Z" } })
    {
        juce::PopupMenu::Item item (name.isEmpty() ? juce::String (verb) : juce::String (verb) + " " + name);
        item.itemID = id;
        item.isEnabled = name.isNotEmpty();
        item.shortcutKeyDescription = key;
        menu.addItem (std::move (item));
    }

    // The compare slots: the switch names the active slot, the copy goes from it to the other.
    menu.addSectionHeader ("compare");
    const auto bActive = processor.getCompareSlots().isBActive();
    menu.addItem (compareSwitch, bActive ? "compare: A / B (B active, switch to A)" : "compare: A / B (A active, switch to B)");
    menu.addItem (compareCopy, bActive ? "copy B to A" : "copy A to B");

    // Each lock an item, ticked while it is set; picking it sets or clears it.
    menu.addSectionHeader ("dice locks (the chef's choice leaves these alone)");
    const auto locks = processor.getDiceLocks();

    for (size_t i = 0; i < kDiceLockNames.size(); ++i)
        menu.addItem (firstDiceLock + (int) i, juce::String ("lock ") + kDiceLockNames[i].text, true,
                      isLocked (locks, kDiceLockNames[i].lock));

    return menu;
}

void EditorMenu::choose (int itemId)
{
    if (QualityMenu::choose (processor, itemId))
        return;

    for (const auto& item : sizeItems)
        if (item.id == itemId)
            window.setSize (item.size.width, item.size.height);

    if (itemId == compareSwitch)
        processor.getCompareSlots().switchSlots();
    else if (itemId == compareCopy)
        processor.getCompareSlots().copyActiveToOther();

    if (itemId == undo)
        processor.getHistory().undo();
    else if (itemId == redo)
        processor.getHistory().redo();

    if (const auto lock = itemId - firstDiceLock; lock >= 0 && lock < (int) kDiceLockNames.size())
        processor.setDiceLocks (processor.getDiceLocks() ^ bitOf (kDiceLockNames[(size_t) lock].lock));
}

void EditorMenu::open (bool atMouse)
{
    auto options = juce::PopupMenu::Options().withDeletionCheck (window);
    options = atMouse ? options.withMousePosition()
                      : options.withTargetScreenArea (window.localAreaToGlobal (juce::Rectangle<int> (0, 0, 1, 1)));

    // The menu may close after the window did; its choice then goes nowhere.
    makeMenu().showMenuAsync (options,
                              [this, alive = juce::Component::SafePointer<juce::Component> (&window)] (int itemId)
                              {
                                  if (alive != nullptr)
                                      choose (itemId);
                              });
}

void EditorMenu::mouseDown (const juce::MouseEvent& event)
{
    // Only the background: a click on a control reaches the control, and this listener hears
    // only the window's own clicks.
    if (event.eventComponent == &window && event.mods.isPopupMenu())
        open (true);
}
} // namespace morsello
