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
// The slots live with the instance while it exists and are not part of the host's chunk: a
// restored chunk (any version) fills A and leaves B equal to it. Message thread only.
class CompareSlots
{
public:
    explicit CompareSlots (juce::AudioProcessor& owner) : processor (owner) {}

    bool isBActive() const noexcept { return bActive && ! resetRequested.load(); }

    // Makes the other slot active: its values are set as a recipe is, one gesture per parameter
    // that moves, and so one step of the undo history.
    void switchSlots();

    // Copies the active slot's values into the other one.
    void copyActiveToOther();

    // Back to A active and B equal to it, from the next use on: any thread (a host restores
    // state from threads of its own).
    void reset() noexcept { resetRequested = true; }

private:
    juce::AudioProcessor& processor;
    std::vector<float> other; // empty until filled
    bool bActive = false;
    std::atomic<bool> resetRequested { false };

    void applyReset();
};
} // namespace morsello
