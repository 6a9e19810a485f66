// The window's menu as a user reaches it (a right click's menu, Shift+F10, a screen reader's
// "show menu"), its parts, and what its entries do.

#include "support/EditorFixture.h"

#include "recipes/ChefsChoice.h"
#include "editor/RecipeDialogs.h"
#include "processor/programs/FactoryRecipes.h"
#include "support/GestureRecorder.h"
#include "support/HostChunks.h"
#include "support/ParameterValues.h"
#include "support/OnScreen.h"

#include <functional>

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
    EXPECT_EQ (headersOf (menu), juce::StringArray ({ "quality", "window size", "undo", "compare", "dice locks (the chef's choice leaves these alone)" }));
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

// A drag on a control as the mouse makes it: down at its centre, two moves up, release.
void drag (juce::Component& control)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto start = control.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    const auto event = [&] (float dy)
    {
        return juce::MouseEvent (source, start.translated (0.0f, dy), juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &control, &control, now, start, now, 1, dy != 0.0f);
    };

    control.mouseDown (event (0.0f));
    control.mouseDrag (event (-20.0f));
    control.mouseDrag (event (-40.0f));
    control.mouseUp (event (-40.0f));
}

// Each kind of change a user makes in the window is one step, named in the menu; undo and redo
// from the menu set every value back and again, one host gesture per parameter that moves.
TEST_F (EditorMenuTest, EachUserChangeIsOneStepThatUndoAndRedoSetAsAUserWould)
{
    struct Case
    {
        const char* what;
        std::function<void()> change;
        juce::String undoEntry;
    };

    const Case cases[] {
        { "knob drag", [this] { drag (access->toastKnob); }, "undo toast" },
        { "kind menu", [this] { access->fillingBox.setSelectedId (4); }, "undo filling type" },
        { "mode button", [this] { access->freeButton.triggerClick(); }, "undo bread mode" },
        { "recipe box", [this] { access->recipeBox.setSelectedId (6); },
          juce::String ("undo recipe '") + kFactoryRecipes[5].name + "'" },
        { "next recipe", [this] { access->nextButton.triggerClick(); },
          juce::String ("undo recipe '") + kFactoryRecipes[6].name + "'" },
        { "dice", [this] { access->diceButton.triggerClick(); }, "undo chef's choice" },
    };

    GestureRecorder recorder;
    processor.addListener (&recorder);

    for (const auto& c : cases)
    {
        const auto before = parameterValues (processor);
        c.change();
        runQueuedMessages();
        const auto after = parameterValues (processor);
        ASSERT_NE (before, after) << c.what;

        auto undo = itemStarting (editor->getMenu().makeMenu(), "undo");
        EXPECT_EQ (undo.text, c.undoEntry) << c.what;
        EXPECT_TRUE (undo.enabled) << c.what;
        EXPECT_EQ (itemStarting (editor->getMenu().makeMenu(), "redo").text, "redo") << c.what;
        EXPECT_FALSE (itemStarting (editor->getMenu().makeMenu(), "redo").enabled) << c.what;

        // Undo: the values before, each parameter that moves as one complete gesture.
        recorder.events.clear();
        pick ("undo");
        EXPECT_EQ (parameterValues (processor), before) << c.what;
        int moved = 0;

        for (size_t i = 0; i < before.size(); ++i)
            moved += before[i] != after[i] ? 1 : 0;

        EXPECT_EQ (recorder.events.size(), 3 * moved) << c.what;

        for (int e = 0; e < recorder.events.size(); e += 3)
            EXPECT_TRUE (recorder.events[e].startsWith ("begin") && recorder.events[e + 2].startsWith ("end")) << c.what;

        EXPECT_EQ (itemStarting (editor->getMenu().makeMenu(), "redo").text, "redo" + c.undoEntry.substring (4)) << c.what;

        pick ("redo");
        EXPECT_EQ (parameterValues (processor), after) << c.what;
        runQueuedMessages();
        EXPECT_EQ (itemStarting (editor->getMenu().makeMenu(), "undo").text, c.undoEntry) << c.what << ": redo is no new step";
    }

    processor.removeListener (&recorder);
}

// A recipe file loaded is one step named after the file; a damaged one makes none.
TEST_F (EditorMenuTest, ARecipeFileLoadedIsOneStep)
{
    const juce::File good (MORSELLO_TEST_FIXTURE_DIR "/recipe-1.0.0.morsellopreset");
    const auto before = parameterValues (processor);
    ASSERT_TRUE (RecipeDialogs::loadAsStep (processor, good).succeeded());
    const auto after = parameterValues (processor);
    ASSERT_NE (before, after);

    const juce::TemporaryFile damaged (".morsellopreset");
    ASSERT_TRUE (damaged.getFile().replaceWithText ("<MORSELLO_STATE><PARAM id=\"toast\""));
    EXPECT_FALSE (RecipeDialogs::loadAsStep (processor, damaged.getFile()).succeeded());
    runQueuedMessages();

    EXPECT_EQ (itemStarting (editor->getMenu().makeMenu(), "undo").text, "undo recipe file 'recipe-1.0.0'");
    pick ("undo");
    EXPECT_EQ (parameterValues (processor), before);
    EXPECT_FALSE (processor.getHistory().canUndo());
    pick ("redo");
    EXPECT_EQ (parameterValues (processor), after);
}

// Compare: A is active at the start and B equals it. A switch sets the other slot's values as one
// undo step, one gesture per parameter that moves; a copy fills the other slot with the active
// one's; a restored chunk (the 1.0.0 fixture) fills A and leaves B equal to it.
TEST_F (EditorMenuTest, CompareSwitchesBetweenTwoSlotsAndCopies)
{
    const auto a = parameterValues (processor);
    pick ("compare: A / B (A active");
    runQueuedMessages();
    EXPECT_TRUE (processor.getCompareSlots().isBActive());
    EXPECT_EQ (parameterValues (processor), a);

    access->fillingBox.setSelectedId (5);
    runQueuedMessages();
    drag (access->toastKnob);
    runQueuedMessages();
    const auto b = parameterValues (processor);
    ASSERT_NE (a, b);

    GestureRecorder recorder;
    processor.addListener (&recorder);
    pick ("compare: A / B (B active");
    runQueuedMessages();
    processor.removeListener (&recorder);

    EXPECT_FALSE (processor.getCompareSlots().isBActive());
    EXPECT_EQ (parameterValues (processor), a);
    EXPECT_EQ (recorder.events, GestureRecorder::gesturesFor ({ "fillingType", "toast" }));
    EXPECT_EQ (itemStarting (editor->getMenu().makeMenu(), "undo").text, "undo switch to A");

    pick ("compare: A / B");
    EXPECT_EQ (parameterValues (processor), b);
    pick ("copy B to A");
    pick ("compare: A / B");
    EXPECT_FALSE (processor.getCompareSlots().isBActive());
    EXPECT_EQ (parameterValues (processor), b);

    juce::MemoryBlock chunk;
    ASSERT_TRUE (juce::File (MORSELLO_TEST_FIXTURE_DIR "/host-state-1.0.0.chunk").loadFileAsData (chunk));
    pick ("compare: A / B");
    restore (processor, chunk);
    EXPECT_FALSE (processor.getCompareSlots().isBActive());
    const auto restored = parameterValues (processor);
    pick ("compare: A / B");
    EXPECT_EQ (parameterValues (processor), restored);
}

// Undo and redo of a compare switch or copy bring back the slots with the parameters: the active
// slot is the one playing, and the other keeps what it held at that point. Each switch is a step,
// the first too, although it moves nothing.
TEST_F (EditorMenuTest, UndoAndRedoOfCompareStepsKeepTheActiveSlotPlaying)
{
    const auto a = parameterValues (processor);
    pick ("compare: A / B");
    runQueuedMessages();
    drag (access->toastKnob);
    runQueuedMessages();
    const auto b = parameterValues (processor);
    ASSERT_NE (a, b);
    pick ("compare: A / B");
    pick ("copy A to B");

    struct Expected
    {
        const char* undoName; // of the step the undo takes back
        bool bActive;
        std::vector<float> playing;
    };

    // The steps in the order undo takes them back, and what plays once each is undone.
    const Expected undone[] {
        { "copy A to B", false, a },
        { "switch to A", true, b },
        { "toast", true, a },
        { "switch to B", false, a },
    };

    for (const auto& step : undone)
    {
        EXPECT_EQ (itemStarting (editor->getMenu().makeMenu(), "undo").text, juce::String ("undo ") + step.undoName);
        pick ("undo");
        EXPECT_EQ (processor.getCompareSlots().isBActive(), step.bActive) << step.undoName;
        EXPECT_TRUE (itemStarting (editor->getMenu().makeMenu(), "compare: A / B").text.contains (step.bActive ? "B active" : "A active"))
            << step.undoName;
        EXPECT_EQ (parameterValues (processor), step.playing) << step.undoName;
    }

    EXPECT_FALSE (processor.getHistory().canUndo());

    // Redone in turn, each step brings back the slots after it.
    for (auto step = std::rbegin (undone); step != std::rend (undone); ++step)
        pick ("redo");

    EXPECT_FALSE (processor.getCompareSlots().isBActive());
    EXPECT_EQ (parameterValues (processor), a);

    // What the other slot holds: A's values copied, and B's own once the copy is undone.
    pick ("compare: A / B");
    EXPECT_EQ (parameterValues (processor), a);
    pick ("undo");
    pick ("undo");
    EXPECT_FALSE (processor.getCompareSlots().isBActive());
    pick ("compare: A / B");
    EXPECT_TRUE (processor.getCompareSlots().isBActive());
    EXPECT_EQ (parameterValues (processor), b);
}

// Changes from the host (automation, its program list, a restored chunk) are no steps and leave
// the history as it is; the history keeps the last hundred steps.
TEST_F (EditorMenuTest, HostChangesAreNoStepsAndTheHistoryIsBounded)
{
    access->fillingBox.setSelectedId (3);
    runQueuedMessages();
    const auto chunk = chunkOf (processor);

    processor.getParameterTree().getParameter ("bite")->setValue (0.9f); // automation
    processor.setCurrentProgram (7);
    restore (processor, chunk);
    runQueuedMessages();

    EXPECT_EQ (itemStarting (editor->getMenu().makeMenu(), "undo").text, "undo filling type");
    EXPECT_TRUE (processor.getHistory().undo());
    EXPECT_FALSE (processor.getHistory().canUndo());

    for (int i = 0; i < 105; ++i)
    {
        processor.setParameterValue ("toast", 0.2f + 0.005f * (float) i);
        runQueuedMessages();
    }

    int undone = 0;

    while (processor.getHistory().undo())
        ++undone;

    EXPECT_EQ (undone, 100);
    EXPECT_NEAR (raw ("toast"), 0.2f + 0.005f * 4.0f, 1.0e-6f);
}

// On the screen: Shift+F10 with a control focused, and a screen reader's "show menu" on the
// window, open the menu; an entry picked there is applied.
class EditorMenuOnScreen : public EditorMenuTest
{
protected:
    void SetUp() override
    {
        EditorMenuTest::SetUp();
        putOnScreen (*editor);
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

    // Ctrl+Z and Ctrl+Shift+Z with a control focused.
    const auto toast = raw ("toast");
    access->toastKnob.grabKeyboardFocus();
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::upKey));
    runQueuedMessages();
    const auto raised = raw ("toast");
    ASSERT_NE (raised, toast);
    peer->handleKeyPress (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ (raw ("toast"), toast);
    peer->handleKeyPress (juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (raw ("toast"), raised);
}
} // namespace
