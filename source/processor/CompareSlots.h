#pragma once

#include "processor/EditHistory.h"

#include <atomic>
#include <vector>

namespace morsello
{
// Two settings slots to compare, A (active when the instance is made) and B. The parameters
// always hold the active slot's values; the other slot's are kept here. A slot never filled
// holds what A held when B was first chosen, so the first switch changes nothing.
//
// A switch and a copy are each one step of the undo history, even when no parameter moves:
// undo and redo bring back the slots as they were before and after it (which slot is active and
// what the other holds) along with the parameters, so the active slot is always the one playing.
//
// The slots live with the instance while it exists and are not part of the host's chunk: a
// restored chunk (any version) fills A and leaves B equal to it. Message thread only.
class CompareSlots
{
public:
    CompareSlots (juce::AudioProcessor& owner, EditHistory& historyToRecordIn)
        : processor (owner), history (historyToRecordIn)
    {
    }

    bool isBActive() const noexcept { return bActive && ! resetRequested.load(); }

    // Makes the other slot active: its values are set as a recipe is, one gesture per parameter
    // that moves. The step is named "switch to A" or "switch to B".
    void switchSlots();

    // Copies the active slot's values into the other one: a step named "copy A to B" or
    // "copy B to A".
    void copyActiveToOther();

    // Back to A active and B equal to it, from the next use on: any thread (a host restores
    // state from threads of its own).
    void reset() noexcept { resetRequested = true; }

private:
    struct Slots
    {
        bool bActive;
        std::vector<float> other;
    };

    // Runs `change` as one step of the history named `name`, which undo and redo take back
    // and make again with the slots as they were before and after it.
    template <typename Change>
    void recordStep (const juce::String& name, Change&& change);

    void restore (const Slots&);
    void applyReset();

    juce::AudioProcessor& processor;
    EditHistory& history;
    std::vector<float> other; // empty until filled
    bool bActive = false;
    std::atomic<bool> resetRequested { false };
};
} // namespace morsello
