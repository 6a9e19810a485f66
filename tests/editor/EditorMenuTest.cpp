// The window's menu as a user reaches it (a right click's menu, Shift+F10, a screen reader's
// "show menu"), its parts, and what its entries do.

#include "support/EditorFixture.h"

#include "recipes/ChefsChoice.h"
#include "support/HostChunks.h"
#include "support/OnScreen.h"

using namespace morsello;

namespace
{
using WindowSize = MorselloAudioProcessor::WindowSize;

struct Item
{
    juce::String text;
    int id;
    bool enabled, ticked;
};

// The menu's items (headers and separators left out) and its section headers, in order.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (const auto& item = it.getItem(); item.itemID != 0)
            items.push_back ({ item.text, item.itemID, item.isEnabled, item.isTicked });

    return items;
}

juce::StringArray headersOf (const juce::PopupMenu& menu)
{
    juce::StringArray headers;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isSectionHeader)
            headers.add (it.getItem().text);

    return headers;
}

// The item whose text starts with `start`; a missing one fails the test.
Item itemStarting (const juce::PopupMenu& menu, const juce::String& start)
{
    for (const auto& item : itemsOf (menu))
        if (item.text.startsWith (start))
            return item;

    ADD_FAILURE() << "no menu item \"" << start << "...\"";
    return { {}, 0, false, false };
}

WindowSize sizeOf (const juce::Component& window) { return { window.getWidth(), window.getHeight() }; }

class EditorMenuTest : public EditorTest
{
protected:
    // Picks the entry as a mouse would in the menu that a right click opens.
    void pick (const juce::String& start) { editor->getMenu().choose (itemStarting (editor->getMenu().makeMenu(), start).id); }
};

TEST_F (EditorMenuTest, GroupsItsPartsAndTheBackgroundHintsAtIt)
{
    const auto menu = editor->getMenu().makeMenu();
    EXPECT_EQ (headersOf (menu), juce::StringArray ({ "quality", "window size", "dice locks (the chef's choice leaves these alone)" }));
    EXPECT_EQ (editor->getTooltip(), "right-click for options");

    pick ("high");
    EXPECT_EQ (processor.getQuality(), Quality::high);
    EXPECT_TRUE (itemStarting (editor->getMenu().makeMenu(), "high").ticked);
}

// Each size entry sets the window to that size, ticked while the window has it; the size stays
// with the instance: a reopened editor, and an editor of an instance restored from the chunk,
// open at it. Back at the start size, the chunk is a fresh instance's.
TEST_F (EditorMenuTest, SizeEntriesSetTheSizeKeptThroughAReopenAndAChunk)
{
    EXPECT_TRUE (itemStarting (editor->getMenu().makeMenu(), "start size (1254 x 706)").ticked);

    for (const auto& [entry, size] : { std::pair { "largest (1672 x 941)", WindowSize { 1672, 941 } },
                                       std::pair { "smallest (1170 x 658)", WindowSize { 1170, 658 } } })
    {
        pick (entry);
        EXPECT_EQ (sizeOf (*editor), size) << entry;
        EXPECT_TRUE (itemStarting (editor->getMenu().makeMenu(), entry).ticked) << entry;
        EXPECT_FALSE (itemStarting (editor->getMenu().makeMenu(), "start size").ticked) << entry;

        openEditor();
        EXPECT_EQ (sizeOf (*editor), size) << entry;

        MorselloAudioProcessor restored;
        restore (restored, chunkOf (processor));
        MorselloAudioProcessorEditor restoredEditor (restored);
        EXPECT_EQ (sizeOf (restoredEditor), size) << entry;
    }

    // A size the user drags to by the corner is kept just as well.
    editor->setBoundsConstrained ({ 0, 0, 1400, 1400 });
    const auto dragged = sizeOf (*editor);
    EXPECT_NE (dragged, (WindowSize { 1170, 658 }));
    openEditor();
    EXPECT_EQ (sizeOf (*editor), dragged);

    pick ("start size");
    MorselloAudioProcessor fresh;
    EXPECT_EQ (chunkOf (processor), chunkOf (fresh));
}

// A lock picked in the menu is ticked, and the dice button then keeps that part: the toast stays
// while bite gets what an unlocked instance's dice give from the same generator state. Picked
// again, the lock goes.
TEST_F (EditorMenuTest, DiceLockEntriesToggleAndTheDiceKeepTheLockedPart)
{
    const auto menu = editor->getMenu().makeMenu();
    EXPECT_TRUE (headersOf (menu).contains ("dice locks (the chef's choice leaves these alone)"));
    EXPECT_FALSE (itemStarting (menu, "lock toast").ticked);

    pick ("lock toast");
    EXPECT_TRUE (itemStarting (editor->getMenu().makeMenu(), "lock toast").ticked);
    EXPECT_EQ (processor.getDiceLocks(), bitOf (DiceLock::toast));

    MorselloAudioProcessor twin;
    processor.getRandomGenerator().seed (77u);
    twin.getRandomGenerator().seed (77u);
    const auto toastBefore = raw ("toast");

    access->diceButton.triggerClick();
    runQueuedMessages();
    ChefsChoice::randomise (twin);

    EXPECT_EQ (raw ("toast"), toastBefore);
    EXPECT_EQ (raw ("bite"), twin.getParameterTree().getRawParameterValue ("bite")->load());

    pick ("lock toast");
    EXPECT_EQ (processor.getDiceLocks(), 0u);
}

// On the screen: Shift+F10 with a control focused, and a screen reader's "show menu" on the
// window, open the menu; an entry picked there is applied.
class EditorMenuOnScreen : public EditorMenuTest
{
protected:
    void SetUp() override
    {
        EditorMenuTest::SetUp();
        ignoreXErrors();
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runQueuedMessages();
    }
};

TEST_F (EditorMenuOnScreen, OpensFromTheKeyboardAndAScreenReader)
{
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);

    access->toastKnob.grabKeyboardFocus();
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0));
    runQueuedMessages();
    auto* item = openMenuItem ("largest (1672 x 941)");
    ASSERT_NE (item, nullptr) << "Shift+F10 opened no menu";
    item->getActions().invoke (juce::AccessibilityActionType::press);
    runQueuedMessages();
    EXPECT_EQ (sizeOf (*editor), (WindowSize { 1672, 941 }));

    auto* window = editor->getAccessibilityHandler();
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (window->getActions().invoke (juce::AccessibilityActionType::showMenu));
    runQueuedMessages();
    item = openMenuItem ("high (less aliasing, more CPU, adds latency)");
    ASSERT_NE (item, nullptr) << "the screen reader's action opened no menu";
    item->getActions().invoke (juce::AccessibilityActionType::press);
    runQueuedMessages();
    EXPECT_EQ (processor.getQuality(), Quality::high);
}
} // namespace
