#pragma once

#include "editor/EditorPanel.h"
#include "editor/MeterDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace morsello
{
// One of the window's two level meters, the input's or the output's: two rows of segments under
// a header with the meter's name and its held peak. It paints itself from the window's
// MeterDisplayState, repaints itself only when what it shows changed, and reports its held peak
// to a screen reader as a read-only value in dB, as its header shows it. Clicks pass through it
// to the window, and it takes no keyboard focus.
class LevelMeter final : public juce::Component
{
public:
    struct Meter
    {
        float designX;    // the box's left edge; both meters share their top, width and height
        int firstChannel; // of MeterDisplayState: 0 for the input, 2 for the output
        const char* header;
        const char* componentId;
        const char* title;
    };

    static const Meter input, output;

    LevelMeter (const MeterDisplayState&, const Meter&);

    void layOut (const DesignGrid&);

    // After a tick of the meter state: repaints the meter when its picture changed, and tells a
    // screen reader when its text changed. In silence nothing changes, and nothing is drawn.
    void refresh();

    juce::String getLevelText() const;
    double getLevelDecibels() const; // the bar's range, -60..0: silence gives -60

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    float heldPeak() const noexcept;
    void drawRow (juce::Graphics&, juce::Rectangle<float> row, size_t channel, const char* letter) const;

    const MeterDisplayState& meters;
    const Meter& meter;
    MeterPicture shown; // what the meter was last drawn with

    // The meter's box, in the window's coordinates, and the window's width scale, by which
    // everything inside the box scales (so the meter keeps its proportions when the height
    // scale differs slightly).
    juce::Rectangle<float> box;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
} // namespace morsello
