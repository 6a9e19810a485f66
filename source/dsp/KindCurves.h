#pragma once

// The curves that give the kinds their sound, each written once: the kinds, the vector kernels
// and the benchmark all take them from here. Each is the arithmetic the kinds run,
// operation for operation (the build keeps every rounding point where the code writes it), so
// every caller computes the same bits.

namespace morsello::curves
{
// pi in double precision.
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

// The drive bread: its input gain (1..19 over the first knob) and the offset added before the
// gain (the second knob, around 0).
inline float driveGain (float k1) noexcept { return k1 * 18.0f + 1.0f; }
inline float driveOffset (float k2) noexcept { return (k2 - 0.5f) * 0.12f; }

// The ring mod's carrier: its sine shaped towards a square by `shape`, through the tanh of the
// steepened sine, tanh (kRingCarrierSteepness * sine).
inline constexpr float kRingCarrierSteepness = 5.0f;

inline float ringCarrier (float sine, float shape, float tanhOfSteepSine) noexcept
{
    return sine + shape * (tanhOfSteepSine - sine);
}

// The wavefold: the drive (1..16 over the first knob) and the bias (the second knob, around 0)
// of the fold asin (sin (drive x + bias)).
inline float wavefoldDrive (float k1) noexcept { return 1.0f + 15.0f * k1; }
inline float wavefoldBias (float k2) noexcept { return 1.5f * (k2 - 0.5f); }

// The toast's drive (1..5.5 over its knob): tanh (drive x) / drive.
inline float toastDrive (float toast) noexcept { return toast * 4.5f + 1.0f; }
} // namespace morsello::curves
