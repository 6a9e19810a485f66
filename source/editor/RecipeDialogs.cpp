#include "editor/RecipeDialogs.h"

#include "processor/PluginProcessor.h"

#include <algorithm>

namespace morsello
{
namespace
{
// The dialogs' filter, built from the extension every recipe file carries.
juce::String fileFilter()
{
    return juce::String ("*") + RecipeFile::fileExtension;
}
} // namespace

// Some platforms report a documents folder that does not exist (or none at all); the dialogs
// then start in the home folder rather than somewhere arbitrary.
juce::File RecipeDialogs::defaultFolder()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    if (documents.isDirectory())
        return documents;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

std::vector<juce::File> RecipeDialogs::findRecipes (const juce::File& folder)
{
    std::vector<juce::File> recipes;

    // Every file, then the extension checked without regard to case: the framework's wildcard
    // match follows the file system's case rules, which differ between platforms.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*"))
        if (file.hasFileExtension (RecipeFile::fileExtension) && file.getFileNameWithoutExtension().isNotEmpty())
            recipes.push_back (file);

    std::sort (recipes.begin(), recipes.end(), [] (const juce::File& a, const juce::File& b)
               {
                   const auto byName = a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension());
                   return byName != 0 ? byName < 0 : a.getFileName() < b.getFileName(); });
    return recipes;
}

void RecipeDialogs::launchSave (std::unique_ptr<juce::FileChooser>& chooser, const juce::File& folder, MorselloAudioProcessor& processor,
                                ResultCallback onFinished)
{
    const auto startFile = folder.getChildFile (juce::String ("my morsello") + RecipeFile::fileExtension);

    // Assigning destroys the previous chooser, closing its dialog if it is still open.
    chooser = std::make_unique<juce::FileChooser> ("Save Morsello recipe", startFile, fileFilter(), true);

    const auto flags = juce::FileBrowserComponent::saveMode
                       | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting;

    // The chooser belongs to the editor, which destroys it before the processor and itself, so
    // the processor and whatever the callback refers to stay valid while the callback can run.
    chooser->launchAsync (flags, [&processor, onFinished = std::move (onFinished)] (const juce::FileChooser& finished)
                          {
                              const auto result = RecipeFile::save (processor, finished.getResult());

                              // Not attached to any component: the box outlives a closed editor.
                              if (result.outcome == RecipeFile::Result::Outcome::failed)
                                  juce::AlertWindow::showAsync (saveFailedMessage(), static_cast<juce::ModalComponentManager::Callback*> (nullptr));

                              onFinished (result); });
}

void RecipeDialogs::launchLoad (std::unique_ptr<juce::FileChooser>& chooser, const juce::File& folder, MorselloAudioProcessor& processor,
                                ResultCallback onFinished)
{
    chooser = std::make_unique<juce::FileChooser> ("Load Morsello recipe", folder, fileFilter(), true);

    const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    chooser->launchAsync (flags, [&processor, onFinished = std::move (onFinished)] (const juce::FileChooser& finished)
                          { onFinished (loadAsStep (processor, finished.getResult())); });
}

RecipeFile::Result RecipeDialogs::loadAsStep (MorselloAudioProcessor& processor, const juce::File& file)
{
    auto& history = processor.getHistory();
    history.openStep();
    const auto result = RecipeFile::load (processor, file);

    if (result.succeeded())
        history.nameStep ("recipe file '" + result.name + "'");

    history.closeStep();
    return result;
}

juce::MessageBoxOptions RecipeDialogs::saveFailedMessage()
{
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::WarningIcon)
        .withTitle ("Save failed")
        .withMessage ("The recipe could not be saved. Please choose a writable folder.")
        .withButton (TRANS ("OK"));
}
} // namespace morsello
