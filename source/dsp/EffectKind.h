#pragma once

namespace morsello
{
// The nine kinds of the shared effect engine. The filling runs its fillingType as the kind; a
// bread layer runs the kind its breadType names (see kBreadRoutes in BreadLayer.h).
enum class EffectKind
{
    granular = 0,
    reverb,
    delay,
    loFi,
    smear,
    ringMod,
    wavefold,
    resonator,
    orbit
};

inline constexpr int kNumEffectKinds = 9;
} // namespace morsello
