#pragma once

#include "editor/EditorMenu.h"
#include "editor/EditorPanel.h"
#include "editor/FinishingPanel.h"
#include "editor/LayerPanel.h"
#include "editor/LevelMeter.h"
#include "editor/MeterDisplay.h"
#include "editor/ModeButtons.h"
#include "editor/RecipeBar.h"
#include "look/MorselloLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace morsello
{
class MorselloAudioProcessor;

// The plug-in window: a picture-based front panel. The editor keeps the window itself (its size,
// the layout of its panels, the artwork beneath them, the timer and the menu); each area of the
// window is a component of its own: the three layers, the mode buttons, the recipe bar, the
// finishing controls and the two meters. Every control is bound to the processor's parameters
// through the framework's attachments, so no panel keeps parameter state. Everything here runs
// on the message thread.
class MorselloAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                           public juce::SettableTooltipClient,
                                           private juce::Timer
{
public:
    explicit MorselloAudioProcessorEditor (MorselloAudioProcessor&);
    ~MorselloAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Shift+F10 opens the window's menu, Ctrl+Z undoes and Ctrl+Shift+Z redoes; keys the focused control leaves unused
    // come here.
    bool keyPressed (const juce::KeyPress&) override;

    // The window's menu, as a right click on the background opens it.
    EditorMenu& getMenu() noexcept { return menu; }

    // What each tick of the 33 ms timer does: meters, bread-mode buttons and bread 2's knobs;
    // each meter repaints itself when its picture changed (nothing else: the controls repaint
    // themselves when they change). A test or an offscreen renderer calls it to advance the
    // display without waiting.
    void refresh();

    // Stops the timer's ticks, so that refresh() alone advances the display.
    void stopAutomaticRefresh() { stopTimer(); }

    // The factory recipe last chosen or stepped to in this editor.
    int getSelectedRecipe() const noexcept { return recipeBar.getSelectedRecipe(); }

    // The folder of the user's recipe files (see RecipeBar::setRecipeFolder).
    void setRecipeFolder (const juce::File& folder) { recipeBar.setRecipeFolder (folder); }

    // What the meters show.
    const MeterDisplayState& getMeterState() const noexcept { return meterState; }

    // What a screen reader finds in the window (every control and both meters) and where the Tab
    // key goes (the controls that are enabled), both in reading order.
    std::unique_ptr<juce::ComponentTraverser> createFocusTraverser() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // The design grid in which layout and painting are given; the window scales it.
    static constexpr int designWidth = DesignGrid::width;
    static constexpr int designHeight = DesignGrid::height;

private:
    void timerCallback() override;

    // The window itself offers a screen reader the action that opens its menu.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // The constructor's steps, in this order.
    void loadPictures();
    void addPanels();
    void setUpWindow();

    // Everything the window shows beneath its panels that changes only with its size:
    // background, logo, texts, divider and the meters' scales. Drawn into staticLayer, never
    // straight to the screen.
    void paintStaticParts (juce::Graphics&) const;
    void drawPanelText (juce::Graphics&, const juce::String& text, float x, float y, float w, float h,
                        float fontSize, juce::Colour colour) const;

    // Declaration order is construction order; destruction runs backwards, so the panels go
    // before the look and feel they draw with, and the meters before the state they show.
    MorselloAudioProcessor& processor;
    juce::AudioParameterChoice& breadModeParameter; // read on every tick
    EditorMenu menu { *this, processor };           // a right click on the background
    // Shows the background's hint and the controls' tooltips; one for all open windows.
    juce::SharedResourcePointer<juce::TooltipWindow> tooltipWindow;
    MorselloLookAndFeel editorLookAndFeel;
    juce::Image backgroundImage, logoImage;

    // The controls and meters in reading order, for screen readers and the Tab key. Made before
    // the panels and gone after them, so that the window can read it while they are destroyed (it
    // then finds only those still there).
    std::vector<juce::Component*> readingOrder;

    MeterDisplayState meterState;

    LayerPanel bread1Panel, fillingPanel, bread2Panel;
    ModeButtons modeButtons;
    RecipeBar recipeBar;
    FinishingPanel finishingPanel;
    LevelMeter inputMeter { meterState, LevelMeter::input };
    LevelMeter outputMeter { meterState, LevelMeter::output };

    // The static parts at the current size, in physical pixels at staticLayerScale (the
    // display's pixels per window unit); remade when either changes. Scaling the background
    // picture is most of what a paint would cost; from the layer, a paint is a plain copy.
    juce::Image staticLayer;
    float staticLayerScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorselloAudioProcessorEditor)
};
} // namespace morsello
