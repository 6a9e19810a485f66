#include "editor/PluginEditor.h"

#include "look/Palette.h"
#include "processor/PluginProcessor.h"

#if __has_include("MorselloPictures.h")
    #include "MorselloPictures.h"
    #define MORSELLO_HAS_PICTURES 1
#else
    #define MORSELLO_HAS_PICTURES 0
#endif

#include <array>

namespace morsello
{
namespace
{
constexpr int timerIntervalMs = 33;

juce::AudioParameterChoice& choiceParameter (MorselloAudioProcessor& owner, ParameterIndex index)
{
    // The parameter layout makes every kind and mode parameter a choice; anything else is a
    // programming error that no user could cause.
    auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (owner.getParameterTree().getParameter (parameterId (index)));
    jassert (parameter != nullptr);
    return *parameter;
}
} // namespace

// The processor's editor is made here, beside the editor, so that the processor's own files
// never include the editor.
juce::AudioProcessorEditor* MorselloAudioProcessor::createEditor()
{
    return new MorselloAudioProcessorEditor (*this);
}

MorselloAudioProcessorEditor::MorselloAudioProcessorEditor (MorselloAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      breadModeParameter (choiceParameter (owner, ParameterIndex::breadMode)),
      bread1Panel (owner.getParameterTree(), LayerPanel::bread1),
      fillingPanel (owner.getParameterTree(), LayerPanel::filling),
      bread2Panel (owner.getParameterTree(), LayerPanel::bread2),
      modeButtons (owner),
      recipeBar (owner),
      finishingPanel (owner.getParameterTree())
{
    loadPictures();
    addPanels();
    setUpWindow();
    startTimer (timerIntervalMs);
}

MorselloAudioProcessorEditor::~MorselloAudioProcessorEditor()
{
    stopTimer();
    // Otherwise a focused control, destroyed, would hand the focus to the next one to go.
    giveAwayKeyboardFocus();
    setLookAndFeel (nullptr);
}

void MorselloAudioProcessorEditor::loadPictures()
{
#if MORSELLO_HAS_PICTURES
    // Decoded once here, never while painting; the image cache hands a second editor the
    // pictures decoded for the first.
    backgroundImage = juce::ImageCache::getFromMemory (MorselloPictures::morsellobackground_png,
                                                       MorselloPictures::morsellobackground_pngSize);
    logoImage = juce::ImageCache::getFromMemory (MorselloPictures::logo_png, MorselloPictures::logo_pngSize);
#endif
}

void MorselloAudioProcessorEditor::addPanels()
{
    for (auto* panel : std::initializer_list<juce::Component*> { &bread1Panel, &fillingPanel, &bread2Panel, &modeButtons,
                                                                &recipeBar, &finishingPanel, &inputMeter, &outputMeter })
        addAndMakeVisible (*panel);

    // Reading order: each layer's kind menu then its knobs, left to right; the mode buttons; the
    // bottom row from the input meter on the left to the output meter and slider on the right.
    const auto append = [this] (const std::vector<juce::Component*>& components)
    { readingOrder.insert (readingOrder.end(), components.begin(), components.end()); };

    append (bread1Panel.readingOrder());
    append (fillingPanel.readingOrder());
    append (bread2Panel.readingOrder());
    append (modeButtons.readingOrder());
    append ({ &inputMeter });
    append (recipeBar.readingOrder());
    append (finishingPanel.readingOrder());
    // The output meter stands above the output slider and is read just before it.
    readingOrder.insert (readingOrder.end() - 1, &outputMeter);

    // The Tab key takes the same order and wraps within the window. (The framework's own order
    // would also stop at the knobs' text boxes, where Tab does nothing a user could see.)
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    setTitle (JucePlugin_Name);
}

void MorselloAudioProcessorEditor::setUpWindow()
{
    // Installed once every panel is in the window, so that each control makes its pieces (a
    // knob's text box, a menu's label) with this look and feel's colours.
    setLookAndFeel (&editorLookAndFeel);

    // The window opens at the size the instance's last window had (the start size for a new
    // instance), set as it is; only later resizing keeps the fixed ratio. Read before the
    // resizer exists, whose first layout would otherwise record its own size.
    const auto openingSize = processor.getWindowSize();
    setResizable (true, true);
    setResizeLimits (MorselloAudioProcessor::smallestWindowSize.width, MorselloAudioProcessor::smallestWindowSize.height,
                     designWidth, designHeight);
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    setSize (openingSize.width, openingSize.height);

    setTooltip (EditorMenu::hint);
}

bool MorselloAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
    {
        menu.open (false);
        return true;
    }

    // Ctrl+Z and Ctrl+Shift+Z (Cmd on macOS), whatever the letter's case.
    const auto mods = key.getModifiers();

    if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode()) == 'Z' && mods.isCommandDown()
        && ! mods.isAltDown())
    {
        if (mods.isShiftDown())
            processor.getHistory().redo();
        else
            processor.getHistory().undo();

        return true;
    }

    return false;
}

std::unique_ptr<juce::AccessibilityHandler> MorselloAudioProcessorEditor::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::unspecified,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::showMenu, [this]
                                                { menu.open (false); }));
}

std::unique_ptr<juce::ComponentTraverser> MorselloAudioProcessorEditor::createFocusTraverser()
{
    return std::make_unique<ReadingOrder> (readingOrder, ReadingOrder::Reach::screenReader);
}

std::unique_ptr<juce::ComponentTraverser> MorselloAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<ReadingOrder> (readingOrder, ReadingOrder::Reach::keyboard);
}

//==============================================================================
void MorselloAudioProcessorEditor::timerCallback() { refresh(); }

void MorselloAudioProcessorEditor::refresh()
{
    for (int channel = 0; channel < MeterDisplayState::numChannels; ++channel)
        meterState.update (channel, processor.getLevelMeters().take (channel));

    const auto mode = static_cast<BreadMode> (breadModeParameter.getIndex());
    modeButtons.show (mode);
    bread2Panel.setKnobsInUse (mode == BreadMode::free);

    inputMeter.refresh();
    outputMeter.refresh();
}

void MorselloAudioProcessorEditor::resized()
{
    // Remade at the new size by the next paint.
    staticLayer = {};

    // The instance's next window opens at this size (the processor ignores sizes outside the
    // limits, such as the empty one before the window is first laid out).
    processor.setWindowSize ({ getWidth(), getHeight() });

    const auto grid = DesignGrid::forWindow (*this);

    for (auto* panel : std::initializer_list<EditorPanel*> { &bread1Panel, &fillingPanel, &bread2Panel, &modeButtons,
                                                             &recipeBar, &finishingPanel })
        panel->layOut (grid);

    inputMeter.layOut (grid);
    outputMeter.layOut (grid);
}

//==============================================================================
void MorselloAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
    {
        g.fillAll (Palette::charcoal);
        return;
    }

    // The layer is made in the display's own pixels, so that drawing it back is a plain copy
    // (the two scales cancel) and it looks as sharp as drawing the parts directly.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto layerWidth = juce::roundToInt ((float) getWidth() * scale);
    const auto layerHeight = juce::roundToInt ((float) getHeight() * scale);

    if (! staticLayer.isValid() || staticLayerScale != scale || staticLayer.getWidth() != layerWidth
        || staticLayer.getHeight() != layerHeight)
    {
        staticLayer = juce::Image (juce::Image::ARGB, juce::jmax (1, layerWidth), juce::jmax (1, layerHeight), true);
        staticLayerScale = scale;

        juce::Graphics layer (staticLayer);
        layer.addTransform (juce::AffineTransform::scale ((float) staticLayer.getWidth() / (float) getWidth(),
                                                          (float) staticLayer.getHeight() / (float) getHeight()));
        paintStaticParts (layer);
    }

    g.setOpacity (1.0f);
    g.drawImageTransformed (staticLayer,
                            juce::AffineTransform::scale ((float) getWidth() / (float) staticLayer.getWidth(),
                                                          (float) getHeight() / (float) staticLayer.getHeight()));
}

void MorselloAudioProcessorEditor::paintStaticParts (juce::Graphics& g) const
{
    g.fillAll (Palette::charcoal);

    const auto grid = DesignGrid::forWindow (*this);

    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    if (logoImage.isValid())
    {
        // The logo picture has a margin; only its middle part is shown, as a view on the
        // decoded picture rather than a copy.
        const auto w = (float) logoImage.getWidth();
        const auto h = (float) logoImage.getHeight();
        const auto middle = logoImage.getClippedImage ({ juce::roundToInt (0.15f * w), juce::roundToInt (0.25f * h),
                                                         juce::roundToInt (0.7f * w), juce::roundToInt (0.46f * h) });
        g.drawImage (middle, grid.area (70.0f, 85.0f, 248.0f, 60.0f), juce::RectanglePlacement::centred);
    }

    struct PanelText
    {
        const char* text;
        float x, y, w, h, size;
        juce::Colour colour;
    };

    // Built on first use, after the palette's colours exist.
    static const std::array<PanelText, 8> panelTexts { {
        { "t h e   m o r s e l l o", 560, 83, 560, 56, 37, Palette::cream },
        { "l a y e r s  m a k e  b e t t e r  m u s i c", 1260, 96, 350, 30, 15, Palette::cream },
        { "bread 1", 100, 194, 320, 46, 32, Palette::charcoal },
        { "filling", 670, 194, 330, 46, 32, Palette::cream },
        { "bread 2", 1248, 194, 320, 46, 32, Palette::charcoal },
        { "chef's choice", 390, 745, 116, 28, 17, Palette::cream },
        { "sound between the slices", 58, 808, 330, 28, 16, Palette::cream.withAlpha (0.7f) },
        { "v " JucePlugin_VersionString, 1500, 808, 118, 28, 14, Palette::cream.withAlpha (0.7f) },
    } };

    for (const auto& t : panelTexts)
        drawPanelText (g, t.text, t.x, t.y, t.w, t.h, t.size, t.colour);

    // The divider is a hairline at every size.
    g.setColour (Palette::cream.withAlpha (0.25f));
    g.drawLine (60.0f * grid.sx, 640.0f * grid.sy, 1185.0f * grid.sx, 640.0f * grid.sy, 1.0f);

    // A fixed caption under each meter, not derived from the meter's mapping.
    const juce::String scale ("-60        -36        -24        -12        0");
    drawPanelText (g, scale, 80, 735, 278, 24, 13, Palette::cream);
    drawPanelText (g, scale, 1346, 735, 278, 24, 13, Palette::cream);
}

void MorselloAudioProcessorEditor::drawPanelText (juce::Graphics& g, const juce::String& text, float x, float y,
                                                  float w, float h, float fontSize, juce::Colour colour) const
{
    const auto grid = DesignGrid::forWindow (*this);

    g.setColour (colour);
    g.setFont (MorselloLookAndFeel::plainFont (fontSize * grid.sy));
    g.drawText (text, grid.area (x, y, w, h), juce::Justification::centred, true);
}
} // namespace morsello
