/*
 * Groups parameter changes into undo steps. Gesture callbacks open a step and count open gestures,
 * and an async update closes the step on the message loop's next turn once every gesture has
 * ended. closeStep compares every parameter's value with the snapshot taken when the step opened
 * and drops a step that moved nothing and carries no callbacks. It also discards any undone steps
 * and trims the list to maxSteps. Undo and redo apply stored values under a Pause, so their own
 * gestures are not recorded as new steps.
 */
#include "processor/EditHistory.h"

#include <utility>

namespace morsello
{
EditHistory::EditHistory (juce::AudioProcessor& owner) : processor (owner)
{
    processor.addListener (this);
}

EditHistory::~EditHistory()
{
    processor.removeListener (this);
    cancelPendingUpdate();
}

std::vector<float> EditHistory::readValues (const juce::AudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

void EditHistory::apply (const std::vector<float>& values)
{
    const Pause pause (*this);
    setValuesAsUser (processor, values);
}

void EditHistory::setValuesAsUser (juce::AudioProcessor& processor, const std::vector<float>& values)
{
    const auto& parameters = processor.getParameters();

    // The loop stops at the shorter of the two lists, and equal values are skipped, so only
    // parameters that move get a gesture.
    for (int i = 0; i < parameters.size() && (size_t) i < values.size(); ++i)
    {
        auto* parameter = parameters[i];

        if (parameter->getValue() == values[(size_t) i])
            continue;

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (values[(size_t) i]);
        parameter->endChangeGesture();
    }
}

bool EditHistory::isListening() const
{
    return paused.load() == 0 && juce::MessageManager::existsAndIsCurrentThread();
}

void EditHistory::nameStep (const juce::String& name)
{
    pendingName = name;
}

void EditHistory::openStep()
{
    // A step that is already open keeps its first snapshot, so gestures on several parameters in
    // one turn join one step.
    if (! stepOpen)
    {
        openBefore = read();
        stepOpen = true;
    }
}

void EditHistory::attachToStep (std::function<void()> onUndo, std::function<void()> onRedo)
{
    pendingUndo = std::move (onUndo);
    pendingRedo = std::move (onRedo);
}

void EditHistory::closeStep()
{
    if (! stepOpen || openGestures > 0)
        return;

    stepOpen = false;
    Step step { pendingName, std::move (openBefore), read(), std::exchange (pendingUndo, nullptr),
                std::exchange (pendingRedo, nullptr) };
    pendingName = {};

    if (step.before == step.after && step.onUndo == nullptr && step.onRedo == nullptr)
        return;

    if (step.name.isEmpty())
        step.name = nameOf (step);

    // A new step discards the undone ones: with five steps and position 2, the three undone steps
    // go before the new one is appended.
    steps.erase (steps.begin() + (std::ptrdiff_t) position, steps.end());
    steps.push_back (std::move (step));

    if (steps.size() > maxSteps)
        steps.erase (steps.begin());

    position = steps.size();
}

juce::String EditHistory::nameOf (const Step& step) const
{
    // Exactly one changed parameter gives its name in lower case; no change or several changes
    // give "changes".
    int changed = -1;

    for (size_t i = 0; i < step.before.size(); ++i)
    {
        if (step.before[i] != step.after[i])
        {
            if (changed >= 0)
                return "changes";

            changed = (int) i;
        }
    }

    if (changed < 0)
        return "changes";

    return processor.getParameters()[changed]->getName (64).toLowerCase();
}

bool EditHistory::undo()
{
    closeStep();

    // closeStep leaves a step open while a knob is held, so undo refuses rather than step past the
    // unfinished change.
    if (! canUndo() || stepOpen)
        return false;

    --position;
    apply (steps[position].before);

    if (steps[position].onUndo != nullptr)
        steps[position].onUndo();

    return true;
}

bool EditHistory::redo()
{
    closeStep();

    if (! canRedo() || stepOpen)
        return false;

    apply (steps[position].after);

    if (steps[position].onRedo != nullptr)
        steps[position].onRedo();

    ++position;
    return true;
}

void EditHistory::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int)
{
    if (! isListening())
        return;

    openStep();
    ++openGestures;
    triggerAsyncUpdate();
}

void EditHistory::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int)
{
    if (! isListening() || openGestures == 0)
        return;

    --openGestures;
    triggerAsyncUpdate();
}

void EditHistory::handleAsyncUpdate()
{
    closeStep();
}
} // namespace morsello
