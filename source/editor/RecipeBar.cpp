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
        show (ChefsChoice::randomise (processor));
        processor.getHistory().nameStep ("chef's choice");
    };

    previousButton.onClick = [this]
    { stepRecipe (-1); };
    nextButton.onClick = [this]
    { stepRecipe (+1); };

    const auto showResult = [this] (const RecipeFile::Result& result)
    { showFileResult (result); };

    saveButton.onClick = [this, showResult]
    { RecipeDialogs::launchSave (fileChooser, folder(), processor, showResult); };
    loadButton.onClick = [this, showResult]
    { RecipeDialogs::launchLoad (fileChooser, folder(), processor, showResult); };
}

void RecipeBar::setUpRecipeBox()
{
    recipeBox.setComponentID ("recipeBox");
    recipeBox.setTitle ("recipe");
    recipeBox.setJustificationType (juce::Justification::centred);
    recipeBox.setColour (juce::ComboBox::textColourId, Palette::cream);

    // The factory recipes only until the list first opens: the folder is read then.
    addFactoryRecipes();

    recipeBox.setEditableText (false);
    recipeBox.beforePopup = [this]
    { listRecipes(); };

    recipeBox.onChange = [this]
    {
        const auto id = recipeBox.getSelectedId();

        if (const auto user = id - firstUserRecipeId; juce::isPositiveAndBelow (user, (int) userRecipes.size()))
        {
            // Exactly what the load button does with the file it is given.
            showFileResult (RecipeDialogs::loadAsStep (processor, userRecipes[(size_t) user]));
            return;
        }

        if (juce::isPositiveAndBelow (id - 1, kNumFactoryRecipes))
        {
            processor.applyFactoryRecipe (id - 1);
            nameRecipeStep (id - 1);
        }

        // Applying a recipe makes it the current program, so this is the chosen one.
        selectedRecipe = processor.getCurrentProgram();
        showRecipe (selectedRecipe);
    };
    addAndMakeVisible (recipeBox);
}

void RecipeBar::listRecipes()
{
    userRecipes = RecipeDialogs::findRecipes (folder());

    // Clearing the box empties its text; the same text goes back, selecting its item again.
    const auto text = recipeBox.getText();
    recipeBox.clear (juce::dontSendNotification);
    addFactoryRecipes();
    recipeBox.addSectionHeading ("my recipes");

    for (size_t i = 0; i < userRecipes.size(); ++i)
        recipeBox.addItem (userRecipes[i].getFileNameWithoutExtension(), firstUserRecipeId + (int) i);

    if (userRecipes.empty())
    {
        recipeBox.addItem ("no recipes saved yet", noUserRecipesId);
        recipeBox.setItemEnabled (noUserRecipesId, false);
    }

    recipeBox.setText (text, juce::dontSendNotification);
}

void RecipeBar::addFactoryRecipes()
{
    for (int j = 0; j < kNumFactoryRecipes; ++j)
        recipeBox.addItem (kFactoryRecipes[(size_t) j].name, j + 1);
}

juce::File RecipeBar::folder() const
{
    // The default is looked up on each use: a documents folder made while the window is open
    // is found.
    return recipeFolder != juce::File() ? recipeFolder : RecipeDialogs::defaultFolder();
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
    show (juce::isPositiveAndBelow (index, kNumFactoryRecipes) ? juce::String (kFactoryRecipes[(size_t) index].name)
                                                               : juce::String());
}

void RecipeBar::showFileResult (const RecipeFile::Result& result)
{
    // A file saved or loaded shows its name. A failed one leaves the box as it was; a failed
    // choice from the list has already put the file's name there, so the earlier text goes back.
    show (result.succeeded() ? result.name : shownText);
}

void RecipeBar::show (const juce::String& text)
{
    // Setting a recipe's name selects its item; nothing is applied because no change is sent.
    shownText = text;
    recipeBox.setText (text, juce::dontSendNotification);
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
