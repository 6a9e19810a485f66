#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace morsello
{
// The instance's undo history of the user's changes: each step every parameter's value before
// and after one change a user made in the editor (a knob drag, a menu choice, a mode button, a
// recipe, the dice, a recipe file, a compare switch), however many parameters it moved. A step
// may carry more to restore than the parameters (the compare slots: see attachToStep).
//
// A step is what the plug-in's own change gestures move within one turn of the message loop
// (and, for a knob drag, until its gesture ends); a recipe file, which sets the parameters
// without gestures, marks its step itself. Host automation, the host's program list and state
// restores make no gestures here and so are no steps, and they leave the history as it is.
// Undo and redo set the values back as a user would, one gesture per parameter that moves, so
// the host records them and the engine crossfades as for any jump.
//
// At most maxSteps are kept, the oldest going first. The history lives with the instance and is
// never saved. Message thread only: gestures made on any other thread are ignored.
class EditHistory final : private juce::AudioProcessorListener, private juce::AsyncUpdater
{
public:
    static constexpr size_t maxSteps = 100;

    // Listens to `processor` for as long as this object lives.
    explicit EditHistory (juce::AudioProcessor& processor);
    ~EditHistory() override;

    // Names the step under way (or, if none is, the next one): "recipe 'jam tomorrow'". A step
    // left unnamed is named after its one parameter ("toast"), or "changes" for several.
    void nameStep (const juce::String& name);

    // Opens a step for changes made without gestures (a recipe file), to be closed by closeStep().
    void openStep();

    // Gives the step under way (or, if none is, the next one) what undo and redo restore besides
    // the parameters: `onUndo` runs once the values before are set back, `onRedo` once the values
    // after are set again. A step that carries them is kept even when it moved no parameter.
    void attachToStep (std::function<void()> onUndo, std::function<void()> onRedo);

    // Closes the step under way now rather than on the message loop's next turn; a step that
    // changed nothing is dropped. Does nothing while a gesture is still open (a knob held).
    void closeStep();

    bool canUndo() const noexcept { return position > 0; }
    bool canRedo() const noexcept { return position < steps.size(); }
    juce::String getUndoName() const { return canUndo() ? steps[position - 1].name : juce::String(); }
    juce::String getRedoName() const { return canRedo() ? steps[position].name : juce::String(); }

    // Set the values before the last step (after the next one); false when there is none.
    bool undo();
    bool redo();

    // Every parameter's normalised value, in host order.
    static std::vector<float> readValues (const juce::AudioProcessor&);

    // Sets every parameter to `values` as a user would: one gesture per parameter that moves.
    static void setValuesAsUser (juce::AudioProcessor&, const std::vector<float>& values);

    // While one of these lives, the plug-in's own gestures are no steps (the host's choice of a
    // program applies a recipe with gestures).
    struct Pause
    {
        explicit Pause (EditHistory& h) : history (h) { ++history.paused; }
        ~Pause() { --history.paused; }
        EditHistory& history;
    };

private:
    struct Step
    {
        juce::String name;
        std::vector<float> before, after;     // every parameter's normalised value
        std::function<void()> onUndo, onRedo; // see attachToStep; empty for most steps
    };

    std::vector<float> read() const { return readValues (processor); }
    void apply (const std::vector<float>& values);
    bool isListening() const;
    juce::String nameOf (const Step&) const;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override;
    void handleAsyncUpdate() override;

    juce::AudioProcessor& processor;
    std::vector<Step> steps;
    size_t position = 0; // steps before it are done, from it on undone

    bool stepOpen = false;
    int openGestures = 0;
    std::vector<float> openBefore;
    juce::String pendingName;
    std::function<void()> pendingUndo, pendingRedo;
    std::atomic<int> paused { 0 };
};
} // namespace morsello
