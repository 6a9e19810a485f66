#pragma once

#include "recipes/RecipeFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace morsello
{
class MorselloAudioProcessor;

// The windows around recipe files: the editor's file choosers and the "Save failed" message.
// The dialogs only pick a file; RecipeFile's save and load do the work and say what happened.
namespace RecipeDialogs
{
// Called with the result once a dialog's work is finished.
using ResultCallback = std::function<void (const RecipeFile::Result&)>;

// The user's recipe folder: the documents folder, or the home folder where the platform reports
// no documents folder that exists. The dialogs start in it and the recipe box lists it.
juce::File defaultFolder();

// The recipe files directly in `folder` (no subfolders, no hidden files), sorted by name as a
// reader would (letter case ignored, numbers by value: "mix 2" before "mix 10"). A file counts
// when its extension is the recipe extension in any letter case, as a save accepts it, and it
// has a name before it. A missing folder has none.
std::vector<juce::File> findRecipes (const juce::File& folder);

// Opens the asynchronous save dialog in `folder`; its callback saves the chosen file, shows the
// "Save failed" message when the file cannot be written, and hands the result on. The chooser is
// stored in `chooser`, replacing any previous one, and must outlive the dialog.
void launchSave (std::unique_ptr<juce::FileChooser>& chooser, const juce::File& folder, MorselloAudioProcessor& processor,
                 ResultCallback onFinished);

// Opens the asynchronous load dialog in `folder`; its callback loads the chosen file
// (loadAsStep) and hands the result on.
void launchLoad (std::unique_ptr<juce::FileChooser>& chooser, const juce::File& folder, MorselloAudioProcessor& processor,
                 ResultCallback onFinished);

// Loads a recipe file as one step of the undo history, named after the file ("recipe file
// 'late supper'"). The file sets the parameters without gestures, so the step is marked here; a
// file that fails, or changes nothing, makes none.
RecipeFile::Result loadAsStep (MorselloAudioProcessor& processor, const juce::File& file);

// The message box a failed save shows.
juce::MessageBoxOptions saveFailedMessage();
} // namespace RecipeDialogs
} // namespace morsello
