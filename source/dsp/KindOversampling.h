#pragma once

// Which kinds oversample in "high" and by how much: the one table the oversampled stages are
// prepared from and every latency function reads (the kinds' own, the bread layers' (through
// breadLayerOversampling in BreadLayer.h) and the engine's longest chain).

#include "dsp/EffectKind.h"
#include "dsp/EngineSettings.h"
#include "dsp/HighQuality.h"

namespace morsello::oversampling
{
// Doublings per nonlinearity, chosen with morsello_alias (docs/performance.md): the toast's
// gentle tanh needs 4x; the drive's steep one (gain up to 19, nearly a square wave) 4x with its
// mean over each step (log cosh's difference quotient; at 2x its 9 kHz aliases stay 0.5 dB
// short); the ring mod's product of two band-limited signals 2x; the fold's corners, whose
// harmonics never end, 8x with the fold averaged twice (at 4x the averages, which see the
// arguments as straight lines between samples, take a 9 kHz tone of many folds 1.3 dB down).
// The fold's second average lags its arguments by one top-rate sample.
inline constexpr Oversampling kDrive { 2, 0 };
inline constexpr Oversampling kRingMod { 1, 0 };
inline constexpr Oversampling kWavefold { 3, 1 };
inline constexpr Oversampling kToast { 2, 0 };

// A bread processor's kind: only the drive oversamples.
constexpr Oversampling of (BreadType processorKind) noexcept
{
    return processorKind == BreadType::drive ? kDrive : Oversampling {};
}

// An effect engine's kind: the ring mod and the wavefold.
constexpr Oversampling of (EffectKind kind) noexcept
{
    if (kind == EffectKind::ringMod)
        return kRingMod;

    if (kind == EffectKind::wavefold)
        return kWavefold;

    return {};
}

// The delay, in base-rate samples, of a stage so oversampled (0 for one that is not).
inline int latencyOf (Oversampling how) noexcept
{
    return how.stages > 0 ? Oversampler::latencyFor (how.stages, how.workDelay) : 0;
}
} // namespace morsello::oversampling
