#include "editor/RecipeBar.h"

#include "editor/RecipeDialogs.h"
#include "look/Palette.h"
#include "processor/PluginProcessor.h"
#include "processor/programs/FactoryRecipes.h"
#include "recipes/ChefsChoice.h"

namespace morsello
{
RecipeBar::RecipeBar (MorselloAudioProcessor& owner) : processor (owner)
{
    setUpButtons();
    setUpRecipeBox();

    selectedRecipe = processor.getCurrentProgram();
    showRecipe (selectedRecipe);
}

void RecipeBar::setUpButtons()
{
    struct Button
    {
        PanelButton& button;
        const char* id;
        const char* title;
    };

    for (const auto& b : { Button { diceButton, "recipeDice", "chef's choice" },
                           Button { previousButton, "previousRecipe", "previous recipe" },
                           Button { nextButton, "nextRecipe", "next recipe" },
                           Button { saveButton, "saveRecipe", "save recipe" },
                           Button { loadButton, "loadRecipe", "load recipe" } })
    {
        addButton (b.button);
        b.button.setComponentID (b.id);
        b.button.setTitle (b.title);
    }

    // The look and feel draws the dice's face; the button keeps its text as its name.
    diceButton.setButtonText ({});
    diceButton.setTooltip ("Randomise recipe");
    diceButton.onClick = [this]
    {
        recipeBox.setText (ChefsChoice::randomise (processor), juce::dontSendNotification);
        processor.getHistory().nameStep ("chef's choice");
    };

    previousButton.onClick = [this]
    { stepRecipe (-1); };
    nextButton.onClick = [this]
    { stepRecipe (+1); };

    // A recipe saved or loaded shows its file's name; a failed one leaves the box as it was.
    auto showFileName = [this] (const RecipeFile::Result& result)
    {
        if (result.succeeded())
            recipeBox.setText (result.name, juce::dontSendNotification);
    };

    saveButton.onClick = [this, showFileName]
    { RecipeDialogs::launchSave (fileChooser, processor, showFileName); };
    loadButton.onClick = [this, showFileName]
    { RecipeDialogs::launchLoad (fileChooser, processor, showFileName); };
}

void RecipeBar::setUpRecipeBox()
{
    recipeBox.setComponentID ("recipeBox");
    recipeBox.setTitle ("recipe");
    recipeBox.setJustificationType (juce::Justification::centred);
    recipeBox.setColour (juce::ComboBox::textColourId, Palette::cream);

    for (int j = 0; j < kNumFactoryRecipes; ++j)
        recipeBox.addItem (kFactoryRecipes[(size_t) j].name, j + 1);

    recipeBox.setEditableText (false);
    recipeBox.onChange = [this]
    {
        const auto chosen = recipeBox.getSelectedId() - 1;

        if (chosen >= 0)
        {
            processor.applyFactoryRecipe (chosen);
            nameRecipeStep (chosen);
        }

        // Applying a recipe makes it the current program, so this is the chosen one.
        selectedRecipe = processor.getCurrentProgram();
        showRecipe (selectedRecipe);
    };
    addAndMakeVisible (recipeBox);
}

void RecipeBar::stepRecipe (int step)
{
    // Wraps any stored index into 0..15, so even an index from outside the table steps safely.
    const auto next = ((selectedRecipe + step) % kNumFactoryRecipes + kNumFactoryRecipes) % kNumFactoryRecipes;

    selectedRecipe = next;
    processor.applyFactoryRecipe (next);
    nameRecipeStep (next);
    showRecipe (next);
}

void RecipeBar::nameRecipeStep (int index)
{
    processor.getHistory().nameStep ("recipe '" + juce::String (kFactoryRecipes[(size_t) index].name) + "'");
}

void RecipeBar::showRecipe (int index)
{
    // Setting a recipe's name selects its item; nothing is applied because no change is sent.
    if (juce::isPositiveAndBelow (index, kNumFactoryRecipes))
        recipeBox.setText (kFactoryRecipes[(size_t) index].name, juce::dontSendNotification);
    else
        recipeBox.setText ({}, juce::dontSendNotification);
}

void RecipeBar::layOut (const DesignGrid& grid)
{
    placeControls (grid, { { &diceButton, { 415, 675, 62, 62 } },
                           { &previousButton, { 515, 677, 40, 52 } },
                           { &recipeBox, { 561, 677, 315, 52 } },
                           { &nextButton, { 882, 677, 40, 52 } },
                           { &saveButton, { 606, 750, 100, 30 } },
                           { &loadButton, { 742, 750, 100, 30 } } });
}

std::vector<juce::Component*> RecipeBar::readingOrder()
{
    return { &diceButton, &previousButton, &recipeBox, &nextButton, &saveButton, &loadButton };
}
} // namespace morsello
