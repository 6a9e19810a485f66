#include "support/EditorFixture.h"

#include <map>
#include <utility>

using namespace morsello;

namespace
{
// The bounds in the window of every control the editor lays out, whichever panel holds it (each
// carries a component ID; the panels and the framework's resize corner, which keeps its own
// size, do not).
std::map<juce::Component*, juce::Rectangle<int>> childBounds (juce::Component& editor)
{
    std::map<juce::Component*, juce::Rectangle<int>> bounds;

    for (auto* child : componentsWithin (editor))
        if (child->getComponentID().isNotEmpty())
            bounds[child] = boundsInWindow (editor, *child);

    return bounds;
}

juce::String nameOf (const juce::Component& child)
{
    return child.getComponentID();
}
} // namespace

TEST_F (EditorTest, OpensAtTheStartSizeUncorrectedByTheRatio)
{
    EXPECT_EQ (editor->getWidth(), 1254);
    EXPECT_EQ (editor->getHeight(), 706);
    EXPECT_TRUE (editor->isResizable());
}

// The layout is one design drawn at any window size: every child at a size is its bounds at
// the design size scaled by the window's, to the pixel, and at every size the children stay
// inside the window and none covers another.
TEST_F (EditorTest, ChildrenScaleWithTheWindowAndNeverOverlap)
{
    editor->setSize (MorselloAudioProcessorEditor::designWidth, MorselloAudioProcessorEditor::designHeight);
    const auto design = childBounds (*editor);
    ASSERT_GE (design.size(), 33u);

    for (const auto& [width, height] : { std::pair { 1254, 706 }, std::pair { 1170, 658 }, std::pair { 1672, 941 } })
    {
        editor->setSize (width, height);
        const auto sx = (double) width / MorselloAudioProcessorEditor::designWidth;
        const auto sy = (double) height / MorselloAudioProcessorEditor::designHeight;

        for (const auto& [child, d] : design)
        {
            const auto b = boundsInWindow (*editor, *child);
            const auto context = ::testing::Message() << nameOf (*child) << " at " << width << " x " << height;

            EXPECT_NEAR (b.getX(), d.getX() * sx, 1.0) << context;
            EXPECT_NEAR (b.getY(), d.getY() * sy, 1.0) << context;
            EXPECT_NEAR (b.getWidth(), d.getWidth() * sx, 1.0) << context;
            EXPECT_NEAR (b.getHeight(), d.getHeight() * sy, 1.0) << context;
            EXPECT_TRUE (editor->getLocalBounds().contains (b)) << context;
            EXPECT_FALSE (b.isEmpty()) << context;

            for (const auto& [other, unused] : design)
            {
                if (other != child && child->isVisible() && other->isVisible())
                {
                    EXPECT_FALSE (b.intersects (boundsInWindow (*editor, *other))) << context << " covers " << nameOf (*other);
                }
            }
        }
    }
}

TEST_F (EditorTest, ResizingIsLimitedAndKeepsTheRatio)
{
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 1170);
    EXPECT_EQ (constrainer->getMinimumHeight(), 658);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1672);
    EXPECT_EQ (constrainer->getMaximumHeight(), 941);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1672.0 / 941.0);

    struct Case
    {
        int width, height;
    };

    for (const auto [width, height] : { Case { 5000, 5000 }, Case { 1672, 500 }, Case { 10, 10 },
                                        Case { 1400, 1400 }, Case { 1300, 700 } })
    {
        editor->setBoundsConstrained ({ 0, 0, width, height });
        const auto w = editor->getWidth(), h = editor->getHeight();
        const auto context = ::testing::Message() << "asked " << width << " x " << height << ", got " << w << " x " << h;

        EXPECT_GE (w, 1170) << context;
        EXPECT_LE (w, 1672) << context;
        EXPECT_GE (h, 658) << context;
        EXPECT_LE (h, 941) << context;
        EXPECT_NEAR ((double) w / 1672.0 * 941.0, (double) h, 1.0) << context;
    }

    editor->setBoundsConstrained ({ 0, 0, 5000, 5000 });
    EXPECT_EQ (editor->getBounds().getWidth(), 1672);
    EXPECT_EQ (editor->getBounds().getHeight(), 941);
}

// Every knob and the output slider take a value typed into their text boxes, in the parameter's
// own units (the boxes' sizes and places are held by EditorPixels).
TEST_F (EditorTest, EveryKnobTakesAValueTypedIntoItsTextBox)
{
    struct Case
    {
        juce::Slider& knob;
        const char* id;
        const char* typed;
        float expected;
    };

    for (const auto& c : { Case { access->leftKnobs[0], "left1", "0.3", 0.3f }, Case { access->fillKnobs[3], "fill4", "0.85", 0.85f },
                           Case { access->toastKnob, "toast", "0.7", 0.7f }, Case { access->biteKnob, "bite", "0.2", 0.2f },
                           Case { access->outputSlider, "output", "-4.5 dB", -4.5f } })
    {
        juce::Label* box = nullptr;

        for (auto* child : c.knob.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                box = label;

        ASSERT_NE (box, nullptr) << c.id;
        EXPECT_TRUE (box->isVisible()) << c.id;
        EXPECT_TRUE (box->isEditable()) << c.id;

        // What the box hands on when a user has typed into it and pressed Return.
        box->setText (c.typed, juce::sendNotificationSync);
        EXPECT_NEAR (raw (c.id), c.expected, 1.0e-5f) << c.id;
    }
}

// Degenerate and odd sizes reach layout and painting directly (hosts may set any size);
// nothing may crash, and the layout must come back when a normal size returns.
TEST_F (EditorTest, SurvivesDegenerateAndOddSizes)
{
    const auto before = childBounds (*editor);

    struct Case
    {
        int width, height;
    };

    for (const auto [width, height] : { Case { 0, 0 }, Case { 1, 1 }, Case { 3, 2 }, Case { 13, 7 },
                                        Case { 1171, 659 }, Case { 1255, 707 }, Case { 2500, 300 } })
    {
        editor->setSize (width, height);
        access->tick();

        juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    editor->setSize (1254, 706);
    EXPECT_EQ (childBounds (*editor), before);
}

TEST (EditorLifetime, OpensClosesAndReopensOnAnUnpreparedProcessor)
{
    MorselloAudioProcessor processor;

    for (int round = 0; round < 3; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (processor.getActiveEditor(), editor.get());
        auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (snapshot.getWidth(), 1254);
        processor.editorBeingDeleted (editor.get());
    }
}
