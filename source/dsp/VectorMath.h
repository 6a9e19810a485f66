#pragma once

namespace morsello
{
// Maths functions applied to a run of values at once, in the widest vector instructions the
// processor offers (AVX-512, AVX2, or SSE2 on any x86-64 processor). The choice is made once,
// when the program starts; each call then goes straight to the chosen kernel. Results differ
// from the platform's scalar functions by the vector library's accuracy (a unit or two in the
// last place at most); the square root is exact either way.
//
// Every function takes values[i] for i in [0, count) and replaces each with its result. Runs
// of any length work; the layers pass a chunk (up to 64 values) at a time.

namespace VectorMath
{
void tanhInPlace (float* values, int count) noexcept;
void sinInPlace (float* values, int count) noexcept;
void asinInPlace (float* values, int count) noexcept;
void sqrtInPlace (float* values, int count) noexcept;
void sinInPlace (double* values, int count) noexcept;

// A symmetric filter's correlation: output[m] = (accumulate ? output[m] : 0) + the sum over
// k < numTaps / 2 of taps[k] * (input[m + k] + input[m + numTaps - 1 - k]), plus
// taps[numTaps / 2] * input[m + numTaps / 2] for an odd count, for m in [0, count): the even k
// and the odd k summed apart, then together, then the middle tap. Only the first half of the
// taps (and the middle one) is read. The input must hold count + numTaps - 1 values; one that
// starts on a 64-byte boundary (which AVX-512 reads faster) may be read up to 15 values further,
// values that do not change the result. Sums run in the same order on every instruction set and
// either way, so all give the same bits.
void firSymmetric (const float* input, const float* taps, int numTaps, float* output, int count, bool accumulate) noexcept;

// output[2 m] = even[m], output[2 m + 1] = odd[m], for m in [0, n); and back.
void interleave (const float* even, const float* odd, float* output, int n) noexcept;
void deinterleave (const float* input, float* even, float* odd, int n) noexcept;

// The instruction set the kernels use: "avx512", "avx2", "sse2", or "scalar" when the scalar
// path is selected.
const char* instructionSet() noexcept;

// The widest instruction set this processor and its operating system offer (asked of the
// processor on every call; the kernels are chosen from it once, at start-up).
enum class InstructionSet
{
    sse2,
    avx2,
    avx512
};

InstructionSet bestInstructionSet() noexcept;

// Selects the platform's scalar maths functions instead of the vector kernels' (the kernels
// that call none, the filters and the weaving, stay the SSE2 ones), here and in the kinds'
// kernels (EffectMath.h), so that a benchmark or a test can compare both in one run. Not for
// use while audio is processed.
void useScalarPath (bool scalar) noexcept;
bool usesScalarPath() noexcept;

// One set of kernels, all for the same instruction set.
struct Functions
{
    void (*tanhFloat) (float*, int) noexcept;
    void (*sinFloat) (float*, int) noexcept;
    void (*asinFloat) (float*, int) noexcept;
    void (*sqrtFloat) (float*, int) noexcept;
    void (*sinDouble) (double*, int) noexcept;
    void (*firSymmetric) (const float*, const float*, int, float*, int, bool) noexcept;
    void (*interleave) (const float*, const float*, float*, int) noexcept;
    void (*deinterleave) (const float*, float*, float*, int) noexcept;
    const char* name;
};

// Each instruction set's kernels, whether or not this processor can run them (for tests that
// compare them with each other), and the platform's scalar functions.
namespace Kernels
{
    const Functions& sse2() noexcept;
    const Functions& avx2() noexcept;
    const Functions& avx512() noexcept;
    const Functions& scalar() noexcept;
} // namespace Kernels
} // namespace VectorMath
} // namespace morsello
