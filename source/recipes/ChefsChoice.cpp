#include "recipes/ChefsChoice.h"

#include "processor/PluginProcessor.h"

namespace morsello
{
int ChefsChoice::uniformInteger (std::mt19937& engine, int lowest, int highest)
{
    jassert (lowest <= highest);
    const auto n = static_cast<std::uint32_t> (static_cast<std::int64_t> (highest) - lowest) + 1u;
    return static_cast<int> (static_cast<std::int64_t> (lowest) + drawBelow (engine, n));
}

float ChefsChoice::knobValue (std::uint32_t output) noexcept
{
    const auto fraction = static_cast<float> (output >> 8) * 0x1.0p-24f; // exact: 24 bits
    return fraction * knobWidth + knobLowest;
}

namespace
{
// The lock that covers a knob parameter (a position in kParameterIds, 3..14).
DiceLock lockOfKnob (int index) noexcept
{
    if (index <= toIndex (ParameterIndex::left3))
        return DiceLock::bread1Knobs;
    if (index <= toIndex (ParameterIndex::right3))
        return DiceLock::bread2Knobs;
    if (index <= toIndex (ParameterIndex::fill4))
        return DiceLock::fillingKnobs;
    return index == toIndex (ParameterIndex::toast) ? DiceLock::toast : DiceLock::bite;
}
} // namespace

juce::String ChefsChoice::randomise (MorselloAudioProcessor& processor)
{
    auto& engine = processor.getRandomGenerator();
    const auto locks = processor.getDiceLocks();

    auto setChoice = [&] (ParameterIndex index, const juce::StringArray& names, DiceLock lock)
    {
        const auto value = static_cast<float> (uniformInteger (engine, 0, names.size() - 1));

        if (! isLocked (locks, lock))
            processor.setParameterValue (parameterId (index), value);
    };

    // Each value is drawn just before it is set, and the filling is drawn before the mode, so a
    // given generator state always yields the same recipe.
    setChoice (ParameterIndex::breadType, kBreadTypeNames, DiceLock::kinds);
    setChoice (ParameterIndex::fillingType, kFillingTypeNames, DiceLock::kinds);
    setChoice (ParameterIndex::breadMode, kBreadModeNames, DiceLock::breadMode);

    // The parameter snaps each value to its 0.001 step, so the stored knobs run from 0.12 to 0.88.
    for (int index = firstKnobIndex; index <= lastKnobIndex; ++index)
    {
        const auto value = knobValue (static_cast<std::uint32_t> (engine()));

        if (! isLocked (locks, lockOfKnob (index)))
            processor.setParameterValue (kParameterIds[(size_t) index], value);
    }

    return "chef's choice";
}
} // namespace morsello
