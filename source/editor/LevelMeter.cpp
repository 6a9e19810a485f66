/*
 * Draws one stereo level meter and reports its held peak to screen readers as a read-only progress
 * bar. layOut must run before painting: it keeps the box in window coordinates and the horizontal
 * scale, and sizes the component to a margin around the box. refresh builds a picture of the
 * shared meter state and repaints only when that picture changed. paint draws a header with the
 * peak text and a segmented row for each channel.
 */
#include "editor/LevelMeter.h"

#include "look/MorselloLookAndFeel.h"
#include "look/Palette.h"

#include <cmath>

namespace morsello
{
namespace
{
// The box's top, width and height in the design grid.
constexpr float boxY = 656.0f, boxWidth = 300.0f, boxHeight = 76.0f;

// The component lies around the box with this margin, in design units: the box's outline
// reaches half a pixel beyond it and its smoothing a pixel more, at every size the window takes.
constexpr int margin = 4;

// The value is the held peak in decibels, and any attempt to set it is ignored.
class LevelAccessibilityHandler final : public juce::AccessibilityHandler
{
public:
    explicit LevelAccessibilityHandler (LevelMeter& meter)
        : juce::AccessibilityHandler (meter, juce::AccessibilityRole::progressBar, {},
                                      { std::make_unique<Value> (meter) })
    {
    }

private:
    class Value final : public juce::AccessibilityValueInterface
    {
    public:
        explicit Value (LevelMeter& m) : meter (m) {}

        bool isReadOnly() const override { return true; }
        double getCurrentValue() const override { return meter.getLevelDecibels(); }
        void setValue (double) override {}
        juce::String getCurrentValueAsString() const override { return meter.getLevelText(); }
        void setValueAsString (const juce::String&) override {}
        // This range matches getLevelDecibels, which clamps its result to -60..0 dB.
        AccessibleValueRange getRange() const override { return { { -60.0, 0.0 }, 0.1 }; }

    private:
        LevelMeter& meter;
    };
};
} // namespace

// firstChannel indexes the shared per-channel arrays, so input reads channels 0 and 1 and output
// reads 2 and 3.
const LevelMeter::Meter LevelMeter::input { 62.0f, 0, "in", "inputLevel", "input level" };
const LevelMeter::Meter LevelMeter::output { 1328.0f, 2, "out", "outputLevel", "output level" };

LevelMeter::LevelMeter (const MeterDisplayState& meterState, const Meter& shownMeter)
    : meters (meterState), meter (shownMeter)
{
    // The meter takes no clicks, so they fall through to the component beneath it.
    setInterceptsMouseClicks (false, false);
    setComponentID (meter.componentId);
    setTitle (meter.title);
}

void LevelMeter::layOut (const DesignGrid& grid)
{
    box = grid.area (meter.designX, boxY, boxWidth, boxHeight);
    // Only sx is kept: insets, fonts and strokes scale with the width, even though the box scales
    // on both axes.
    scale = grid.sx;

    const auto x = juce::roundToInt (meter.designX);
    // The box grown by the margin is placed like any control. For example, input gives design
    // bounds of 58, 652, 308 x 84.
    setBounds (grid.place ({ x - margin, (int) boxY - margin, (int) boxWidth + 2 * margin, (int) boxHeight + 2 * margin }));
}

void LevelMeter::refresh()
{
    auto picture = meterPicture (meters, meter.firstChannel);

    // An unchanged picture skips the repaint, so calling refresh often costs little.
    if (picture == shown)
        return;

    // Only a change in the peak text is announced, never a change in the bars alone.
    if (picture.peakText != shown.peakText)
        if (auto* handler = getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

    shown = std::move (picture);
    repaint();
}

float LevelMeter::heldPeak() const noexcept
{
    const auto c = (size_t) meter.firstChannel;
    // This takes the louder of the two channels, so 0.5 and 0.25 give 0.5.
    return juce::jmax (meters.heldPeak[c], meters.heldPeak[c + 1]);
}

juce::String LevelMeter::getLevelText() const { return meterPeakText (heldPeak()); }

double LevelMeter::getLevelDecibels() const
{
    const auto peak = heldPeak();
    // A peak of zero or below reports the floor. A peak of 0.5 gives about -6.0 dB, and anything
    // above 1 clamps to 0.
    return peak > 0.0f ? juce::jlimit (-60.0, 0.0, 20.0 * std::log10 ((double) peak)) : -60.0;
}

std::unique_ptr<juce::AccessibilityHandler> LevelMeter::createAccessibilityHandler()
{
    return std::make_unique<LevelAccessibilityHandler> (*this);
}

void LevelMeter::paint (juce::Graphics& g)
{
    // Drawn in the window's coordinates: the box lies on fractional places of the design grid,
    // and moving the origin back by the meter's position (a whole number of pixels) gives every
    // edge the same coverage as the artwork the window draws around it.
    g.setOrigin (-getPosition());
    const auto s = scale;

    g.setColour (juce::Colours::black.withAlpha (0.88f));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (Palette::cream.withAlpha (0.24f));
    g.drawRoundedRectangle (box, 5.0f, 1.0f);

    auto inner = box.reduced (6.0f * s, 5.0f * s);
    // The header is 17 design units tall, but never taller than the space left.
    const auto header = inner.removeFromTop (juce::jmin (17.0f * s, inner.getHeight()));
    auto body = inner;

    g.setFont (MorselloLookAndFeel::plainFont (12.0f * s));
    g.setColour (Palette::cream);
    g.drawText (meter.header, header, juce::Justification::centredLeft, true);
    g.drawText (meterPeakText (heldPeak()), header, juce::Justification::centredRight, true);

    for (size_t i = 0; i < 2; ++i)
    {
        // The first row takes half of the body, the second the rest.
        const auto row = body.removeFromTop (body.getHeight() / (float) (2 - i)).reduced (0.0f, 2.0f * s);
        drawRow (g, row, (size_t) meter.firstChannel + i, i == 0 ? "L" : "R");
    }
}

void LevelMeter::drawRow (juce::Graphics& g, juce::Rectangle<float> row, size_t channel, const char* letter) const
{
    const auto s = scale;
    const juce::Colour red (0xFFF53A30), yellow (0xFFF8CF34), green (0xFF40DC5B);

    const auto letterArea = row.removeFromLeft (juce::jmin (16.0f * s, row.getWidth()));
    const auto bar = row;

    g.setColour (Palette::cream.withAlpha (0.7f));
    g.drawText (letter, letterArea, juce::Justification::centredLeft, true);

    const auto fill = meterFraction (meters.displayLevel[channel]);
    // Each segment is its share of the bar less a gap of 1.5 units, and never below zero width on
    // a narrow bar.
    const auto segmentWidth = juce::jmax (0.0f, bar.getWidth() / (float) meterSegments - 1.5f * s);

    for (int j = 0; j < meterSegments; ++j)
    {
        const auto t = (float) j / (float) meterSegments;
        const auto x = bar.getX() + bar.getWidth() * t;
        // The colour follows the segment's start along the bar: red above 0.9, yellow above 0.7,
        // otherwise green.
        const auto colour = t > 0.9f ? red : (t > 0.7f ? yellow : green);
        const juce::Rectangle<float> segment { x, bar.getY(), segmentWidth, bar.getHeight() };

        if (isSegmentLit (j, fill))
        {
            // A lit segment first gets a faint halo one unit wider on every side, then its nearly
            // opaque fill.
            g.setColour (colour.withAlpha (0.14f));
            g.fillRoundedRectangle ({ x - s, bar.getY() - s, juce::jmax (0.0f, segmentWidth + 2.0f * s),
                                      juce::jmax (0.0f, bar.getHeight() + 2.0f * s) },
                                    2.0f * s);
            g.setColour (colour.withAlpha (0.95f));
        }
        else
        {
            g.setColour (colour.withAlpha (0.13f));
        }

        g.fillRect (segment);
    }

    // The held-peak marker appears only above the threshold. It turns orange-red while the
    // channel's clip ticks are above zero.
    if (meters.heldPeak[channel] > meterMarkerThreshold)
    {
        const auto held = meterFraction (meters.heldPeak[channel]);
        g.setColour (meters.clipTicks[channel] > 0 ? juce::Colours::orangered : Palette::cream);
        // The marker is clamped so that its 2-unit width stays inside the bar at full scale.
        g.fillRect (bar.getX() + juce::jmin (held * bar.getWidth(), bar.getWidth() - 2.0f * s),
                    bar.getY(), 2.0f * s, bar.getHeight());
    }
}
} // namespace morsello
