#pragma once

#include "editor/AccessibleControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace morsello
{
// The design grid: the 1672 x 941 space in which the window's layout and painting are given,
// scaled to the window. A design x or width is multiplied by sx = window width / 1672, a design
// y or height by sy = window height / 941, both in single precision.
struct DesignGrid
{
    static constexpr int width = 1672;
    static constexpr int height = 941;

    float sx = 1.0f;
    float sy = 1.0f;

    static DesignGrid forWindow (const juce::Component& window) noexcept
    {
        return { (float) window.getWidth() / (float) width, (float) window.getHeight() / (float) height };
    }

    // A control's bounds in the window. Each design value is scaled and rounded on its own, so
    // neighbouring controls may differ by a pixel from a scaled union, but every control follows
    // the same rule at every size.
    juce::Rectangle<int> place (juce::Rectangle<int> design) const noexcept
    {
        return { juce::roundToInt ((float) design.getX() * sx), juce::roundToInt ((float) design.getY() * sy),
                 juce::roundToInt ((float) design.getWidth() * sx), juce::roundToInt ((float) design.getHeight() * sy) };
    }

    // An area to paint, in the window's fractional coordinates (painting does not round).
    juce::Rectangle<float> area (float x, float y, float w, float h) const noexcept
    {
        return { x * sx, y * sy, w * sx, h * sy };
    }
};

// One area of the window and the controls in it. A panel draws nothing of its own: the window
// paints the artwork beneath every panel, and a click on a panel's empty parts reaches the
// window (whose right click opens its menu). Each control has its place in the design grid, in
// the window's coordinates; the panel takes the smallest bounds around its controls' places and
// puts each control where the window itself would, so a control lies on the same pixels at
// every size whichever panel holds it.
class EditorPanel : public juce::Component
{
public:
    EditorPanel();

    // Places the panel and its controls for the window's present size.
    virtual void layOut (const DesignGrid&) = 0;

    // The panel's controls in the order a screen reader reads them and the Tab key visits them.
    virtual std::vector<juce::Component*> readingOrder() = 0;

protected:
    struct Place
    {
        juce::Component* control;
        juce::Rectangle<int> design; // in the design grid
    };

    void placeControls (const DesignGrid&, const std::vector<Place>&);

    // Adds a button with the panel's cream text. A click on it leaves the keyboard focus where
    // it was, so that Space after a click still reaches the host.
    void addButton (PanelButton&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorPanel)
};
} // namespace morsello
