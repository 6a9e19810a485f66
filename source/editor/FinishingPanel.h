#pragma once

#include "editor/AttachedKnob.h"
#include "editor/EditorPanel.h"

namespace morsello
{
// What is done to the sandwich as a whole: the toast and bite knobs and the output slider, each
// with its caption.
class FinishingPanel final : public EditorPanel
{
public:
    explicit FinishingPanel (juce::AudioProcessorValueTreeState&);

    void layOut (const DesignGrid&) override;
    std::vector<juce::Component*> readingOrder() override;

private:
    AttachedKnob toastKnob, biteKnob, outputSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FinishingPanel)
};
} // namespace morsello
