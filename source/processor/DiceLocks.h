#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace morsello
{
// The parts of a recipe that the chef's choice can be told to leave alone, one bit each. The
// output gain is never randomised and so has no lock.
enum class DiceLock : std::uint32_t
{
    kinds = 1u << 0,       // the bread and filling kinds
    breadMode = 1u << 1,   // link, mirror or free
    bread1Knobs = 1u << 2, // left1..left3
    bread2Knobs = 1u << 3, // right1..right3
    fillingKnobs = 1u << 4,
    toast = 1u << 5,
    bite = 1u << 6,
};

// A set of locks; 0 locks nothing.
using DiceLocks = std::uint32_t;

constexpr DiceLocks bitOf (DiceLock lock) noexcept { return static_cast<DiceLocks> (lock); }
constexpr bool isLocked (DiceLocks locks, DiceLock lock) noexcept { return (locks & bitOf (lock)) != 0; }

struct DiceLockName
{
    DiceLock lock;
    const char* word; // in the host's chunk
    const char* text; // in the window's menu
};

// Every lock, in the order of the window's menu.
inline constexpr std::array<DiceLockName, 7> kDiceLockNames { {
    { DiceLock::kinds, "kinds", "the kinds" },
    { DiceLock::breadMode, "breadMode", "the bread mode" },
    { DiceLock::bread1Knobs, "bread1", "bread 1's knobs" },
    { DiceLock::bread2Knobs, "bread2", "bread 2's knobs" },
    { DiceLock::fillingKnobs, "filling", "the filling's knobs" },
    { DiceLock::toast, "toast", "toast" },
    { DiceLock::bite, "bite", "bite" },
} };

// The locks as the chunk keeps them: their words, separated by single spaces, in menu order.
inline juce::String diceLocksToText (DiceLocks locks)
{
    juce::StringArray words;

    for (const auto& name : kDiceLockNames)
        if (isLocked (locks, name.lock))
            words.add (name.word);

    return words.joinIntoString (" ");
}

// The locks a text names; words that name no lock are ignored.
inline DiceLocks diceLocksFromText (const juce::String& text)
{
    DiceLocks locks = 0;
    const auto words = juce::StringArray::fromTokens (text, " ", "");

    for (const auto& name : kDiceLockNames)
        if (words.contains (name.word))
            locks |= bitOf (name.lock);

    return locks;
}
} // namespace morsello
