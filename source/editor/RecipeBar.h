#pragma once

#include "editor/EditorPanel.h"
#include "recipes/RecipeFile.h"

#include <memory>
#include <vector>

namespace morsello
{
class MorselloAudioProcessor;

// The recipes: the box of the sixteen factory recipes with the previous and next buttons beside
// it, the dice (the chef's choice) and the save and load buttons for recipe files. The box shows
// the recipe chosen or stepped to, or the free text the dice and recipe files leave in it ("chef's
// choice", a file's name).
//
// Below the factory recipes, under the heading "my recipes", the box lists the recipe files in
// the recipe folder, read afresh each time the list opens; choosing one loads it as the load
// button does. An empty or missing folder shows a greyed "no recipes saved yet".
class RecipeBar final : public EditorPanel
{
public:
    explicit RecipeBar (MorselloAudioProcessor&);

    // The factory recipe last chosen or stepped to here; the dice and recipe files leave it, so
    // previous and next step on from it.
    int getSelectedRecipe() const noexcept { return selectedRecipe; }

    // The folder the box lists under "my recipes" and the save and load dialogs start in:
    // RecipeDialogs::defaultFolder() unless set. Read again each time the list opens.
    void setRecipeFolder (const juce::File& newFolder) { recipeFolder = newFolder; }

    // The box's item IDs: a factory recipe's is its index + 1; the files under "my recipes" take
    // firstUserRecipeId on, in the listed order; the greyed entry of an empty folder has its own.
    static constexpr int noUserRecipesId = 1000;
    static constexpr int firstUserRecipeId = 1001;

    void layOut (const DesignGrid&) override;
    std::vector<juce::Component*> readingOrder() override;

private:
    void setUpButtons();
    void setUpRecipeBox();
    // Fills the box: the factory recipes, then the recipe folder's files as it is now.
    void listRecipes();
    // The sixteen factory recipes' items, IDs 1 to 16.
    void addFactoryRecipes();
    void stepRecipe (int step);
    void showRecipe (int index);
    // What a recipe file loaded from the load button or the list leaves in the box: its name, or
    // (a failed load) the text shown before.
    void showFileResult (const RecipeFile::Result&);
    void show (const juce::String& text);
    juce::File folder() const;
    // Names the undo step of a factory recipe just applied.
    void nameRecipeStep (int index);

    MorselloAudioProcessor& processor;
    PanelMenu recipeBox;
    PanelButton diceButton { juce::String::fromUTF8 ("\xe2\x9a\x84  chef's choice") },
        previousButton { juce::String::fromUTF8 ("\xe2\x80\xb9") },
        nextButton { juce::String::fromUTF8 ("\xe2\x80\xba") },
        saveButton { "save" }, loadButton { "load" };

    // The dialog of the last save or load; a new one replaces it. It goes before the buttons
    // and the box its callback refers to.
    std::unique_ptr<juce::FileChooser> fileChooser;
    int selectedRecipe = 0;
    juce::File recipeFolder;             // none: the default folder
    std::vector<juce::File> userRecipes; // as last listed, in the order of their IDs
    juce::String shownText;              // what the box showed after the last change made here

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecipeBar)
};
} // namespace morsello
