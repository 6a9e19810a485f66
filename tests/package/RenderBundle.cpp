// Loads a VST3 bundle through the framework's VST3 hosting, as a Linux DAW does, renders every
// factory recipe from the shared test signal and writes the renders file. The Debian package's
// checks run it on the built bundle and on the packaged one, each in a process of its own, and
// compare the two files byte for byte: stripping must not change a sample.
//
// usage: morsello_bundle_renders <bundle> <renders file>

#include "../windows/RecipeRenders.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: morsello_bundle_renders <bundle> <renders file>" << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto bundle = cwd.getChildFile (argv[1]).getFullPathName();

    morsello_host::Renders renders;
    renders.input = morsello_host::makeTestSignal();

    for (int recipe = 0; recipe < morsello_host::numRecipes; ++recipe)
    {
        juce::String error;
        auto instance = morsello_host::loadPlugin (bundle, error);

        if (instance == nullptr)
        {
            std::cout << "could not load " << bundle << ": " << error << std::endl;
            return 1;
        }

        renders.outputs.push_back (morsello_host::renderRecipe (*instance, recipe, renders.input));
    }

    if (! morsello_host::writeRenders (cwd.getChildFile (argv[2]), renders))
    {
        std::cout << "could not write " << argv[2] << std::endl;
        return 1;
    }

    std::cout << "rendered " << morsello_host::numRecipes << " recipes with " << bundle << std::endl;
    return 0;
}
