// The user's own recipes in the recipe box: the recipe folder's files listed under "my recipes"
// each time the list opens, chosen as a user reaches them (the open list's items, as a screen
// reader and the mouse find them; the keyboard), and loaded as the load button loads a file.

#include "support/EditorFixture.h"

#include "editor/RecipeBar.h"
#include "editor/RecipeDialogs.h"
#include "processor/programs/FactoryRecipes.h"
#include "recipes/RecipeFile.h"
#include "support/OnScreen.h"
#include "support/ParameterValues.h"

#include <cstdlib>

using namespace morsello;

namespace
{
struct Entry
{
    juce::String text;
    int id;
    bool enabled;

    bool operator== (const Entry& other) const { return text == other.text && id == other.id && enabled == other.enabled; }
};

void PrintTo (const Entry& e, std::ostream* os) { *os << "{\"" << e.text << "\", " << e.id << (e.enabled ? "" : ", greyed") << "}"; }

class MyRecipesTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        putOnScreen (*editor);

        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("morsello-my-recipes", {}, false);
        ASSERT_TRUE (folder.createDirectory());
        editor->setRecipeFolder (folder);

        // The recipe the good files hold: a factory recipe with the toast moved, which no step
        // of this editor reaches by itself.
        MorselloAudioProcessor source;
        source.applyFactoryRecipe (5);
        source.setParameterValue ("toast", 0.77f);
        recipeValues = parameterValues (source);
        ASSERT_TRUE (RecipeFile::save (source, goodRecipe.getFile()).succeeded());
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runQueuedMessages();
        folder.deleteRecursively();
    }

    // A copy of the good recipe under `fileName`.
    void addGood (const juce::String& fileName) const
    {
        ASSERT_TRUE (goodRecipe.getFile().copyFileTo (folder.getChildFile (fileName)));
    }

    void addDamaged (const juce::String& fileName) const
    {
        ASSERT_TRUE (folder.getChildFile (fileName).replaceWithText ("<MORSELLO_STATE><PARAM id=\"toast\""));
    }

    // Opens the box's list as a screen reader does (its "press"), and closes it again. The list
    // opens at once; no messages run before its items are used, since an open menu closes
    // itself on a timer when it finds no window of the plug-in's focused.
    void openList()
    {
        ASSERT_TRUE (access->recipeBox.getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press));
    }

    void closeList()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runQueuedMessages();
    }

    // Opens the list and presses the entry with this text as a screen reader would.
    void choose (const juce::String& text)
    {
        openList();
        auto* item = openMenuItem (text);
        ASSERT_NE (item, nullptr) << "no entry \"" << text << "\" in the open list";
        item->getActions().invoke (juce::AccessibilityActionType::press);
        runQueuedMessages();
    }

    // The box's entries from the heading "my recipes" on, and whether the heading follows the
    // sixteen factory recipes, which keep their IDs.
    std::vector<Entry> myRecipes() const
    {
        std::vector<Entry> entries;
        int factory = 0;
        bool pastHeading = false;

        for (juce::PopupMenu::MenuItemIterator it (*access->recipeBox.getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSectionHeader)
            {
                EXPECT_EQ (item.text, "my recipes");
                EXPECT_EQ (factory, kNumFactoryRecipes) << "the heading must follow the factory recipes";
                pastHeading = true;
            }
            else if (item.itemID != 0 && ! pastHeading)
            {
                EXPECT_EQ (item.itemID, factory + 1);
                EXPECT_EQ (item.text, kFactoryRecipes[(size_t) factory].name);
                ++factory;
            }
            else if (item.itemID != 0)
            {
                entries.push_back ({ item.text, item.itemID, item.isEnabled });
            }
        }

        EXPECT_TRUE (pastHeading) << "no heading \"my recipes\"";
        return entries;
    }

    juce::String undoName() { return processor.getHistory().getUndoName(); }

    juce::File folder;
    const juce::TemporaryFile goodRecipe { RecipeFile::fileExtension };
    std::vector<float> recipeValues;
};

constexpr int first = RecipeBar::firstUserRecipeId;

// Listed: the files whose extension is the recipe extension in any letter case, by their names
// without it, in a reader's order (case ignored, numbers by value); damaged files too (they are
// only read when chosen). Not listed: other files, subfolders, hidden files. The folder is read
// each time the list opens.
TEST_F (MyRecipesTest, TheListShowsTheFolderAsItIsEachTimeItOpens)
{
    for (const auto* name : { "late supper.morsellopreset", "v1.2.final.morsellopreset", "mix 10.morsellopreset",
                              "mix 2.morsellopreset", "LOUD.MORSELLOPRESET", "cr\u00e8me br\u00fbl\u00e9e.morsellopreset",
                              ".hidden.morsellopreset" })
        addGood (juce::String::fromUTF8 (name));

    addDamaged ("damaged.morsellopreset");
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not a recipe"));
    ASSERT_TRUE (folder.getChildFile ("old.morsellopreset.bak").replaceWithText ("not a recipe"));
    ASSERT_TRUE (folder.getChildFile ("folder.morsellopreset").createDirectory());

    EXPECT_EQ (access->recipeBox.getNumItems(), kNumFactoryRecipes) << "the folder is read when the list opens, not before";

    openList();
    const std::vector<Entry> expected {
        { juce::String::fromUTF8 ("cr\u00e8me br\u00fbl\u00e9e"), first, true },
        { "damaged", first + 1, true },
        { "late supper", first + 2, true },
        { "LOUD", first + 3, true },
        { "mix 2", first + 4, true },
        { "mix 10", first + 5, true },
        { "v1.2.final", first + 6, true },
    };
    EXPECT_EQ (myRecipes(), expected);
    EXPECT_NE (openMenuItem ("late supper"), nullptr) << "the open list lacks what the box lists";
    closeList();

    // A file saved since, and one gone: the next opening shows them.
    addGood ("aaa.morsellopreset");
    ASSERT_TRUE (folder.getChildFile ("damaged.morsellopreset").deleteFile());
    openList();
    const auto reread = myRecipes();
    ASSERT_EQ (reread.size(), expected.size());
    EXPECT_EQ (reread.front(), (Entry { "aaa", first, true }));
    EXPECT_EQ (reread[2], (Entry { "late supper", first + 2, true }));
    closeList();
}

// A folder without recipe files (empty, missing, only other files) shows one greyed entry.
TEST_F (MyRecipesTest, AFolderWithoutRecipesShowsAGreyedEntry)
{
    const auto empty = folder.getChildFile ("empty");
    ASSERT_TRUE (empty.createDirectory());
    const auto others = folder.getChildFile ("others");
    ASSERT_TRUE (others.getChildFile ("notes.txt").create());

    for (const auto& dir : { empty, folder.getChildFile ("missing"), others })
    {
        SCOPED_TRACE (dir.getFileName());
        editor->setRecipeFolder (dir);
        const auto before = parameterValues (processor);
        const auto shown = access->recipeBox.getText();

        openList();
        EXPECT_EQ (myRecipes(), (std::vector<Entry> { { "no recipes saved yet", RecipeBar::noUserRecipesId, false } }));
        closeList();

        EXPECT_EQ (parameterValues (processor), before);
        EXPECT_EQ (access->recipeBox.getText(), shown);
    }
}

// A recipe chosen from the list is loaded as the load button loads a file: the box shows its
// name, it is one undo step named after it, and a damaged one changes nothing and leaves the box
// showing what it showed. The factory recipes keep working around it.
TEST_F (MyRecipesTest, ChoosingARecipeLoadsItAsOneUndoStep)
{
    addGood ("late supper.morsellopreset");
    addDamaged ("damaged.morsellopreset");

    choose (kFactoryRecipes[9].name);
    ASSERT_EQ (processor.getCurrentProgram(), 9);
    const auto factory = parameterValues (processor);

    choose ("late supper");
    EXPECT_EQ (parameterValues (processor), recipeValues);
    EXPECT_EQ (access->recipeBox.getText(), "late supper");
    EXPECT_EQ (undoName(), "recipe file 'late supper'");

    choose ("damaged");
    EXPECT_EQ (parameterValues (processor), recipeValues);
    EXPECT_EQ (access->recipeBox.getText(), "late supper");
    EXPECT_EQ (undoName(), "recipe file 'late supper'") << "a damaged file makes no step";

    // One step: undo goes back to the factory recipe, redo to the file's values.
    ASSERT_TRUE (processor.getHistory().undo());
    EXPECT_EQ (parameterValues (processor), factory);
    EXPECT_EQ (undoName(), juce::String ("recipe '") + kFactoryRecipes[9].name + "'");
    ASSERT_TRUE (processor.getHistory().redo());
    EXPECT_EQ (parameterValues (processor), recipeValues);

    // A factory recipe after it is chosen as ever, from the same list.
    choose (kFactoryRecipes[2].name);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_EQ (access->recipeBox.getText(), kFactoryRecipes[2].name);
}

// Previous and next step through the factory recipes only, on from the one last chosen or
// stepped to in the window: a user's recipe in between leaves that one as it is.
TEST_F (MyRecipesTest, PreviousAndNextStepOnFromTheLastFactoryRecipe)
{
    addGood ("late supper.morsellopreset");

    struct Case
    {
        int from, step, to;
    };

    for (const auto& c : { Case { 9, +1, 10 }, Case { 9, -1, 8 }, Case { 15, +1, 0 } })
    {
        SCOPED_TRACE (juce::String (c.from) + (c.step > 0 ? " next" : " previous"));
        choose (kFactoryRecipes[(size_t) c.from].name);
        choose ("late supper");
        ASSERT_EQ (parameterValues (processor), recipeValues);

        (c.step > 0 ? access->nextButton : access->previousButton).triggerClick();
        runQueuedMessages();
        EXPECT_EQ (processor.getCurrentProgram(), c.to);
        EXPECT_EQ (editor->getSelectedRecipe(), c.to);
        EXPECT_EQ (access->recipeBox.getText(), kFactoryRecipes[(size_t) c.to].name);
    }
}

// Without a folder set, the box lists the user's documents folder, where the save dialog starts,
// and the home folder when there is no documents folder. HOME points at a folder of the test's
// own meanwhile.
TEST_F (MyRecipesTest, ByDefaultTheDocumentsFolderIsListedOrElseTheHomeFolder)
{
    // Set back however the test ends.
    struct ScopedHome
    {
        explicit ScopedHome (const juce::File& home) { setenv ("HOME", home.getFullPathName().toRawUTF8(), 1); }
        ~ScopedHome() { setenv ("HOME", previous.toRawUTF8(), 1); }
        const juce::String previous { std::getenv ("HOME") };
    } home { folder };
    addGood ("at home.morsellopreset");
    editor->setRecipeFolder ({});

    openList();
    EXPECT_EQ (myRecipes(), (std::vector<Entry> { { "at home", first, true } })) << "no documents folder";
    closeList();

    ASSERT_TRUE (folder.getChildFile ("Documents").createDirectory());
    ASSERT_TRUE (goodRecipe.getFile().copyFileTo (folder.getChildFile ("Documents/in documents.morsellopreset")));
    EXPECT_EQ (RecipeDialogs::defaultFolder(), folder.getChildFile ("Documents"));
    openList();
    EXPECT_EQ (myRecipes(), (std::vector<Entry> { { "in documents", first, true } }));
    closeList();
}

// From the keyboard: Return opens the list with the folder read; the arrow keys move on from the
// last factory recipe to the first of the user's, which loads.
TEST_F (MyRecipesTest, TheKeyboardReachesTheUsersRecipes)
{
    addGood ("late supper.morsellopreset");
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);

    access->recipeBox.grabKeyboardFocus();
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    runQueuedMessages();
    EXPECT_NE (openMenuItem ("late supper"), nullptr) << "Return opened no list with the user's recipes";
    closeList();

    access->recipeBox.setSelectedId (kNumFactoryRecipes, juce::sendNotificationSync);
    access->recipeBox.grabKeyboardFocus();
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
    runQueuedMessages();
    EXPECT_EQ (access->recipeBox.getText(), "late supper");
    EXPECT_EQ (parameterValues (processor), recipeValues);
}
} // namespace
