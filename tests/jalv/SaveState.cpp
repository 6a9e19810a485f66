// morsello_lv2_save_state: saves a state directory of the LV2 plug-in as a host does, through
// lilv's state API (tests/host/lv2/Lv2Host), after the recipe and the edits of JalvCase.h, for
// jalv to load.
//
//   morsello_lv2_save_state LV2_BUNDLE LV2_CORE_BUNDLE PLUGIN_URI STATE_DIR

#include "JalvCase.h"
#include "host/lv2/Lv2Host.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
std::string findPreset (const lv2host::Description& description, const std::string& label)
{
    for (const auto& preset : description.presets)
        if (preset.label == label)
            return preset.uri;

    throw std::runtime_error ("no preset labelled " + label);
}

std::string findParameter (const lv2host::Description& description, const std::string& id)
{
    // A parameter's URI is the plug-in's URI, a colon and the parameter's ID.
    for (const auto& parameter : description.parameters)
        if (parameter.uri.size() > id.size() && parameter.uri.compare (parameter.uri.size() - id.size() - 1, std::string::npos, ":" + id) == 0)
            return parameter.uri;

    throw std::runtime_error ("no parameter " + id);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf (stderr, "usage: %s LV2_BUNDLE LV2_CORE_BUNDLE PLUGIN_URI STATE_DIR\n", argv[0]);
        return 2;
    }

    try
    {
        constexpr int blockSize = 256;
        lv2host::Host host (argv[1], argv[2], argv[3]);
        const auto description = host.describe();
        auto instance = host.instantiate (48000.0, blockSize);

        std::vector<float> silence[2] { std::vector<float> (blockSize), std::vector<float> (blockSize) }, out[2] { silence[0], silence[1] };
        const float* inputs[2] { silence[0].data(), silence[1].data() };
        float* outputs[2] { out[0].data(), out[1].data() };

        instance->loadPreset (findPreset (description, jalvcase::recipeLabel));
        instance->process (inputs, outputs, blockSize);

        for (const auto& edit : jalvcase::edits)
            instance->setParameter (findParameter (description, edit.parameterId), edit.value);

        instance->process (inputs, outputs, blockSize);
        instance->saveState (argv[4], std::string (jalvcase::recipeLabel) + ", edited");
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "%s\n", error.what());
        return 1;
    }

    return 0;
}
