#pragma once

#include "editor/EditorPanel.h"

#include <memory>

namespace morsello
{
class MorselloAudioProcessor;

// The recipes: the box of the sixteen factory recipes with the previous and next buttons beside
// it, the dice (the chef's choice) and the save and load buttons for recipe files. The box shows
// the recipe chosen or stepped to, or the free text the dice and recipe files leave in it ("chef's
// choice", a file's name).
class RecipeBar final : public EditorPanel
{
public:
    explicit RecipeBar (MorselloAudioProcessor&);

    // The factory recipe last chosen or stepped to here; the dice and recipe files leave it.
    int getSelectedRecipe() const noexcept { return selectedRecipe; }

    void layOut (const DesignGrid&) override;
    std::vector<juce::Component*> readingOrder() override;

private:
    void setUpButtons();
    void setUpRecipeBox();
    void stepRecipe (int step);
    void showRecipe (int index);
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecipeBar)
};
} // namespace morsello
