#pragma once

namespace morsello
{
// The kinds' own vector kernels: the high quality wavefold, drive and ring mod, and the toast.
// Each is built from the general maths of VectorMath.h (the same instruction set's tanh, sine
// and batches) and the curves of KindCurves.h, in EffectMathKernels.h, and runs on the
// instruction set VectorMath runs on (its scalar path included). A new kind's kernel goes here
// and leaves the general layer alone.

namespace EffectMath
{
// The high quality wavefold's arguments at the top rate, arguments[i] = drive * input[i] + bias
// (worked in float, as the fold's input is, then held as doubles), for i in [0, count).
void foldArguments (const float* input, int count, float drive, float bias, double* arguments) noexcept;

// The high quality wavefold's output: output[i] = (trianglefold::averagedTwice (arguments[i],
// arguments[i + 1], arguments[i + 2]) - offset) / pi, for i in [0, count) (arguments holds
// count + 2 values); integrals is scratch for count + 2 doubles (the second antiderivatives,
// trianglefold::secondAntiderivative, of the arguments the corners need) and averages for count
// doubles. The same bits on every instruction set.
void foldSecondAverages (const double* arguments, double* integrals, double offset, double* averages, float* output, int count) noexcept;

// The high quality drive's curve (tanh (z) - offsetShape) / gain, z = (input + offset) * gain,
// averaged over each step from the argument before (first-order antiderivative anti-aliasing,
// log cosh being tanh's antiderivative): output[i] = (mean of tanh over [z[i], z[i + 1]] -
// offsetShape) / gain, for i in [0, count). arguments is scratch for count + 1 floats:
// arguments[0] holds the argument before input[0] and, on return, arguments[count] the last.
// Accurate to a few units in the last place of the mean, for quiet signals as for loud ones.
inline constexpr float kLongTanhStep = 4.0f;

void driveAverages (const float* input, int count, float offset, float gain, float offsetShape, float* arguments, float* output) noexcept;

// The high quality ring mod at the top rate: with the carrier's angle a = 2 pi (phases[i] +
// j * fastIncrement + offset) for the factor top-rate samples k = i * factor + j of base sample
// i, and sine = sin (a) as a float, samples[k] *= curves::ringCarrier (sine, shape,
// tanh (5 sine)), for k in [0, n * factor). angles and shaped are scratch for n * factor values.
void ringModProducts (const double* phases, int n, int factor, double fastIncrement, double offset, float shape, double* angles, float* shaped, float* samples) noexcept;

// The toast: samples[k] = tanh (D samples[k]) / D with D = drives[i] for the factor samples k
// made from base sample i (factor 1 at the base rate, the oversampling factor in "high"), for k
// in [0, n * factor); gains is scratch for n * factor floats.
void toastCurve (const float* drives, int n, int factor, float* gains, float* samples) noexcept;

// The toast with its drive at rest: samples[k] = tanh (drive samples[k]) / drive for k in
// [0, count), the bits toastCurve gives for a drive that is the same throughout, without the
// per-sample drives or the look at them.
void toastCurveAtRest (float drive, int count, float* samples) noexcept;

// One set of kernels, all for the same instruction set.
struct Functions
{
    void (*foldArguments) (const float*, int, float, float, double*) noexcept;
    void (*foldSecondAverages) (const double*, double*, double, double*, float*, int) noexcept;
    void (*driveAverages) (const float*, int, float, float, float, float*, float*) noexcept;
    void (*ringModProducts) (const double*, int, int, double, double, float, double*, float*, float*) noexcept;
    void (*toastCurve) (const float*, int, int, float*, float*) noexcept;
    void (*toastCurveAtRest) (float, int, float*) noexcept;
    const char* name;
};

// Each instruction set's kernels, whether or not this processor can run them (for tests that
// compare them with each other), and the set on the platform's scalar functions (the fold's,
// arithmetic alone, are the SSE2 ones there).
namespace Kernels
{
    const Functions& sse2() noexcept;
    const Functions& avx2() noexcept;
    const Functions& avx512() noexcept;
    const Functions& scalar() noexcept;
} // namespace Kernels
} // namespace EffectMath
} // namespace morsello
