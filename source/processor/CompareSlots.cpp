/*
 * Records each compare-slot change as one undo step. recordStep snapshots which slot is active and
 * what the other slot holds, both before and after the change, and hands two restore closures to
 * the history. The history runs them once the parameters are set back or forward. A reset
 * requested from another thread takes effect at the start of the next step, and any restore
 * cancels it.
 */
#include "processor/CompareSlots.h"

namespace morsello
{
template <typename Change>
void CompareSlots::recordStep (const juce::String& name, Change&& change)
{
    applyReset();
    history.openStep();
    const Slots before { bActive, other };
    change();
    const Slots after { bActive, other };
    history.nameStep (name);
    history.attachToStep ([this, before]
                          { restore (before); },
                          [this, after]
                          { restore (after); });
    history.closeStep();
}

void CompareSlots::switchSlots()
{
    recordStep (isBActive() ? "switch to A" : "switch to B", [this]
                {
                    auto present = EditHistory::readValues (processor);
                    // An empty other slot was never filled, so it takes the present values and the
                    // first switch moves no parameter.
                    const auto next = other.empty() ? present : other;
                    other = std::move (present);
                    bActive = ! bActive;
                    EditHistory::setValuesAsUser (processor, next); });
}

void CompareSlots::copyActiveToOther()
{
    recordStep (isBActive() ? "copy B to A" : "copy A to B", [this]
                { other = EditHistory::readValues (processor); });
}

void CompareSlots::restore (const Slots& slots)
{
    // The history has set the parameters to what these slots had active, whatever a restored
    // chunk did to the slots in between.
    resetRequested = false;
    bActive = slots.bActive;
    other = slots.other;
}

void CompareSlots::applyReset()
{
    if (resetRequested.exchange (false))
    {
        other.clear();
        bActive = false;
    }
}
} // namespace morsello
