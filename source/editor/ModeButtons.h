#pragma once

#include "dsp/EngineSettings.h"
#include "editor/EditorPanel.h"

namespace morsello
{
class MorselloAudioProcessor;

// The three bread-mode buttons: link, mirror and free. A click sets the breadMode parameter as
// one host gesture; the buttons show the parameter, not their own clicks, so they follow a host's
// automation as they follow a click (the window's timer calls show).
class ModeButtons final : public EditorPanel
{
public:
    explicit ModeButtons (MorselloAudioProcessor&);

    void show (BreadMode);

    void layOut (const DesignGrid&) override;
    std::vector<juce::Component*> readingOrder() override;

private:
    void setBreadMode (int modeIndex);

    MorselloAudioProcessor& processor;
    PanelButton linkButton { "link" }, mirrorButton { "mirror" }, freeButton { "free" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeButtons)
};
} // namespace morsello
