#include "processor/CompareSlots.h"

namespace morsello
{
void CompareSlots::switchSlots()
{
    applyReset();
    auto present = EditHistory::readValues (processor);
    const auto next = other.empty() ? present : other;
    other = std::move (present);
    bActive = ! bActive;
    EditHistory::setValuesAsUser (processor, next);
}

void CompareSlots::copyActiveToOther()
{
    applyReset();
    other = EditHistory::readValues (processor);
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
