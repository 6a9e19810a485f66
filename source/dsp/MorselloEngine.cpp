#include "dsp/MorselloEngine.h"

#include "dsp/BreadLayer.h"
#include "dsp/ChunkFrames.h"
#include "dsp/EffectMath.h"
#include "dsp/KindCurves.h"
#include "dsp/KindOversampling.h"

#include <xsimd/xsimd.hpp>

#if JUCE_INTEL
 #include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace morsello
{
namespace
{
// The framework's decibel conversion with its default floor of -100 dB, in single precision.
float outputGainFor (float decibels) noexcept
{
    return juce::Decibels::decibelsToGain (decibels);
}

// Change of a setting beyond which the settings count as a jump (strictly greater).
constexpr float kKindThreshold = 0.1f;
constexpr float kKnobThreshold = 0.12f;

// The dry signal of a channel that has no dry copy, one chunk of the finishing stage long.
constexpr ChunkValues kSilence {};

// Flush-to-zero and denormals-are-zero, the engine's arithmetic, while the engine runs: the bits
// juce::ScopedNoDenormals sets, but the control register is written only when one of them is
// missing, and put back only then. Hosts usually run their audio threads with both set already,
// and a write of the register holds the processor up far longer than a read. (Left alone, the
// register keeps the sticky exception flags the block's arithmetic raised; no mode depends on
// them.)
class FlushDenormalsWhileRunning
{
public:
    FlushDenormalsWhileRunning() noexcept
    {
       #if JUCE_INTEL
        if ((previous & kFlushBits) != kFlushBits)
        {
            _mm_setcsr (previous | kFlushBits);
            changed = true;
        }
       #endif
    }

    ~FlushDenormalsWhileRunning() noexcept
    {
       #if JUCE_INTEL
        if (changed)
            _mm_setcsr (previous);
       #endif
    }

    FlushDenormalsWhileRunning (const FlushDenormalsWhileRunning&) = delete;
    FlushDenormalsWhileRunning& operator= (const FlushDenormalsWhileRunning&) = delete;

private:
   #if JUCE_INTEL
    static constexpr unsigned int kFlushBits = 0x8040; // flush-to-zero (bit 15), denormals-are-zero (bit 6)
    const unsigned int previous = _mm_getcsr();
    bool changed = false;
   #else
    const juce::ScopedNoDenormals noDenormals;
   #endif
};

// The largest of a vector's four lanes (the meters' level scans end with it).
float largestLane (xsimd::batch<float, xsimd::sse2> values) noexcept
{
    alignas (16) float lanes[4];
    values.store_aligned (lanes);
    return std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
}

// A non-finite sample becomes silence and a finite one is held within kInputLimit, in place
// and into `copy` (the dry side's copy of the block, or `samples` itself for a channel without
// one); returns the largest magnitude that leaves (what the input meter shows), so that
// neither the meter nor the dry copy needs a pass of its own over the samples.
float sanitiseAndMeasure (float* samples, float* copy, int n) noexcept
{
    using Batch = xsimd::batch<float, xsimd::sse2>;
    constexpr int width = (int) Batch::size;
    const Batch limit (kInputLimit), largest (std::numeric_limits<float>::max()), silence (0.0f);
    Batch magnitudes (0.0f);
    int i = 0;

    // |x| <= the largest float is false for infinities and NaN alike.
    for (; i + width <= n; i += width)
    {
        const auto x = Batch::load_unaligned (samples + i);
        const auto held = xsimd::select (xsimd::abs (x) <= largest, xsimd::max (xsimd::min (x, limit), -limit), silence);
        held.store_unaligned (samples + i);
        held.store_unaligned (copy + i);
        magnitudes = xsimd::max (magnitudes, xsimd::abs (held));
    }

    auto magnitude = largestLane (magnitudes);

    for (; i < n; ++i)
    {
        const auto held = std::isfinite (samples[i]) ? std::clamp (samples[i], -kInputLimit, kInputLimit) : 0.0f;
        samples[i] = copy[i] = held;
        magnitude = std::max (magnitude, std::abs (held));
    }

    return magnitude;
}

// The largest magnitude among n samples, what AudioBuffer::getMagnitude gives, in one pass of
// vectors without the framework's set-up for long runs (the output meters' look at each block).
float magnitudeOf (const float* samples, int n) noexcept
{
    using Batch = xsimd::batch<float, xsimd::sse2>;
    constexpr int width = (int) Batch::size;
    Batch magnitudes (0.0f);
    int i = 0;

    for (; i + width <= n; i += width)
        magnitudes = xsimd::max (magnitudes, xsimd::abs (Batch::load_unaligned (samples + i)));

    auto magnitude = largestLane (magnitudes);

    for (; i < n; ++i)
        magnitude = std::max (magnitude, std::abs (samples[i]));

    return magnitude;
}
} // namespace

void MorselloEngine::prepare (double newSampleRate, int maximumBlockSize, int numChannels, const EngineSettings& settings)
{
    sampleRate = newSampleRate;

    layers.bread1.prepare (newSampleRate);
    layers.bread2.prepare (newSampleRate);

    layers.filling.prepare (newSampleRate);
    layers.bread1Slot.prepare (newSampleRate);
    layers.bread2Slot.prepare (newSampleRate);

    outputLimiter.releaseCoefficient = (float) std::exp (-1.0 / (newSampleRate * 0.15));

    toastRamp.setRampLength ((int) std::floor (newSampleRate * 0.06));
    biteRamp.setRampLength ((int) std::floor (newSampleRate * 0.06));
    outputGainRamp.setRampLength ((int) std::floor (newSampleRate * 0.03));

    const auto length = std::max (1, maximumBlockSize);

    if (dryBuffer.getNumSamples() != length || dryBuffer.getNumChannels() != numChannels)
        dryBuffer.setSize (numChannels, length);

    // "high": the toast and the padding for every prepared channel, and the input's past as
    // far back as the longest chain of oversampled stages reaches.
    toastStage.prepare (oversampling::kToast, numChannels);
    highLatency = latencyOf (Quality::high);
    padding.prepare (highLatency, numChannels);
    dryHistory.prepare (highLatency, numChannels);
    dryCrossfadeLength = std::max (1, (int) std::floor (newSampleRate * 0.015));

    latestSettings = settings;
    guardFirings = 0;
    reset();
}

int MorselloEngine::latencyOf (Quality quality)
{
    if (quality != Quality::high)
        return 0;

    // The longest chain: bread 1's slowest kind, the filling's and bread 2's, then the toast.
    // The latencies do not depend on the rate.
    int bread = 0, filling = 0;

    for (int kind = 0; kind < kNumBreadTypes; ++kind)
        bread = std::max (bread, oversampling::latencyOf (breadLayerOversampling (kind)));

    for (int kind = 0; kind < kNumFillingTypes; ++kind)
        filling = std::max (filling, oversampling::latencyOf (oversampling::of ((EffectKind) kind)));

    return 2 * bread + filling + oversampling::latencyOf (oversampling::kToast);
}

std::size_t MorselloEngine::getHighQualityBytes() const noexcept
{
    auto bytes = toastStage.getAllocatedBytes() + padding.getAllocatedBytes()
                 + dryHistory.getAllocatedBytes() + layers.bread1.highDrive.getAllocatedBytes()
                 + layers.bread2.highDrive.getAllocatedBytes();

    for (const auto* slot : { &layers.bread1Slot, &layers.filling, &layers.bread2Slot })
        bytes += slot->tonal.highRingMod.getAllocatedBytes() + slot->tonal.highWavefold.getAllocatedBytes();

    return bytes;
}

// Sets every layer to the quality in use and the dry side's delay to match.
void MorselloEngine::applyQuality() noexcept
{
    const auto high = qualityInUse == Quality::high;
    layers.bread1.highQuality = layers.bread2.highQuality = high;
    layers.bread1Slot.highQuality = layers.filling.highQuality = layers.bread2Slot.highQuality = high;
    dryDelay = high ? highLatency : 0;
}

void MorselloEngine::reset() noexcept
{
    startLayersAfresh();

    qualityInUse = requestedQuality;
    applyQuality();
    previousDryDelay = dryDelay;
    dryCrossfadeRemaining = 0;
    dryHistory.reset();

    // The next block takes the bypass as it is asked for, without a fade.
    bypass.idle = false;
    bypass.processedShare = 1.0f;
    bypassTakenAtOnce = true;

    meters.clear();
}

// Everything that makes the sound as prepare() left it: the layers (noise generators and reverb
// smoothing included), the transition, the limiter, the ramps at rest on the latest settings,
// and the next settings adopted at once. The dry side (its delay, crossfade and the input's
// past) is left alone: reset() and a release of the bypass take it from here.
void MorselloEngine::startLayersAfresh() noexcept
{
    hasSettings = false;
    transition = {};
    outputLimiter.gain = 1.0f;

    // The ramps start at rest on the present values.
    toastRamp.setCurrentAndTargetValue (latestSettings[ParameterIndex::toast]);
    biteRamp.setCurrentAndTargetValue (latestSettings[ParameterIndex::bite]);
    outputGainRamp.setCurrentAndTargetValue (outputGainFor (latestSettings[ParameterIndex::output]));

    layers.bread1.reset();
    layers.bread2.reset();

    layers.filling.restart();
    layers.bread1Slot.restart();
    layers.bread2Slot.restart();

    toastStage.reset();
    padding.reset();
}

// The three layers' memories, which a jump in the settings (once the fade has reached 0) and a
// recovery from a non-finite layer clear; the transition, ramps and limiter run on.
void MorselloEngine::clearLayers() noexcept
{
    layers.bread1.reset();
    layers.bread2.reset();

    layers.filling.reset();
    layers.bread1Slot.reset();
    layers.bread2Slot.reset();

    toastStage.reset();
    padding.reset();
}

void MorselloEngine::process (juce::AudioBuffer<float>& buffer, const EngineSettings& settings) noexcept
{
    const FlushDenormalsWhileRunning flushDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto pieceLength = dryBuffer.getNumSamples();

    if (numSamples <= 0 || pieceLength == 0)
        return;

    if (numSamples <= pieceLength)
    {
        processPiece (buffer, settings);
        return;
    }

    // A block longer than prepared is processed in consecutive pieces that refer to the
    // caller's memory; each piece is a block of its own (metering, settings, transition, ramps).
    for (int start = 0; start < numSamples; start += pieceLength)
    {
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(),
                                        buffer.getNumChannels(),
                                        start,
                                        std::min (pieceLength, numSamples - start));
        processPiece (piece, settings);
    }
}

void MorselloEngine::processPiece (juce::AudioBuffer<float>& block, const EngineSettings& settings) noexcept
{
    const auto numChannels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();

    // A non-finite input sample would settle in the layers' memories and delay lines and
    // silence the output until the next reset; it enters as silence instead. A finite one far
    // beyond any signal level (such as a damaged buffer's bits read as floats, up to 3.4e38)
    // could overflow a layer's arithmetic into the same state, so it enters at kInputLimit.
    // The same pass makes the dry side's copy of the input.
    const auto dryChannels = std::min (numChannels, dryBuffer.getNumChannels());

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* const samples = block.getWritePointer (channel);
        auto* const copy = channel < dryChannels ? dryBuffer.getWritePointer (channel) : samples;
        const auto magnitude = sanitiseAndMeasure (samples, copy, numSamples);

        if (channel < 2)
            meters.raise (channel, magnitude);
    }

    auto raiseOutputMeters = [&]
    {
        for (int channel = 0; channel < std::min (numChannels, 2); ++channel)
            meters.raise (2 + channel, magnitudeOf (block.getReadPointer (channel), numSamples));
    };

    latestSettings = settings;

    // Bypassed from the first block on: nothing was heard yet, so there is nothing to fade from.
    if (std::exchange (bypassTakenAtOnce, false) && bypass.requested)
    {
        bypass.idle = true;
        bypass.processedShare = 0.0f;
    }

    if (bypass.idle)
    {
        // The layers are cleared and wait; a change of quality moves the dry side at once.
        if (requestedQuality != qualityInUse)
            takeRequestedQuality();

        if (bypass.requested)
        {
            runDryOnly (block);
            raiseOutputMeters();
            return;
        }

        // Released: the layers start from silence, and the processed share fades in from 0.
        startLayersAfresh();
        bypass.idle = false;
    }

    delayDry (block);
    adopt (settings);
    runLayers (block);

    if (qualityInUse == Quality::high)
        alignLayers (block);

    toastRamp.setTargetValue (settingsInUse[ParameterIndex::toast]);
    biteRamp.setTargetValue (settingsInUse[ParameterIndex::bite]);
    outputGainRamp.setTargetValue (outputGainOf (settingsInUse[ParameterIndex::output]));

    const auto guardFired = finish (block);
    blendWithDry (block);
    raiseOutputMeters();

    if (guardFired)
        recoverLayers();

    // The press's fade is over: the engine stops working until the release.
    if (bypass.requested && bypass.processedShare <= 0.0f)
    {
        clearLayers();
        bypass.idle = true;
    }
}

// Bypassed and idle: the dry input, as late as the output of the quality in use (the dry side
// of the bite, which runs all the time). A channel without a dry copy (more channels than
// prepared) is silent, as the mix would make it. The dry copy holds the block's input already.
void MorselloEngine::runDryOnly (juce::AudioBuffer<float>& block) noexcept
{
    const auto numChannels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();
    const auto dryChannels = std::min (numChannels, dryBuffer.getNumChannels());

    delayDry (block);

    for (int channel = 0; channel < dryChannels; ++channel)
        block.copyFrom (channel, 0, dryBuffer, channel, 0, numSamples);

    for (int channel = dryChannels; channel < numChannels; ++channel)
        block.clear (channel, 0, numSamples);
}

// The host's bypass over the finished block: the processed share moves a jump's fade step per
// sample towards 0 (bypassed) or 1, and each sample becomes dry + share * (processed - dry), the
// dry signal being the bite's (as late as the processed one). At a share of 1 the processed
// sample stays as it is, at 0 the dry one is taken as it is.
void MorselloEngine::blendWithDry (juce::AudioBuffer<float>& block) noexcept
{
    auto share = bypass.processedShare;
    const auto towardsDry = bypass.requested;

    if (share == 1.0f && ! towardsDry)
        return;

    const auto numChannels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();
    const auto dryChannels = dryBuffer.getNumChannels();
    const auto fadeOutStep = jumpFadeOutStep (sampleRate);
    const auto fadeInStep = jumpFadeInStep (sampleRate);
    ChunkValues shares;

    for (int start = 0; start < numSamples; start += kChunkLength)
    {
        const auto n = std::min (kChunkLength, numSamples - start);

        for (int i = 0; i < n; ++i)
        {
            share = towardsDry ? std::max (share - fadeOutStep, 0.0f) : std::min (share + fadeInStep, 1.0f);
            shares[(size_t) i] = share;
        }

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* const samples = block.getWritePointer (channel, start);
            const auto* const dry = channel < dryChannels ? dryBuffer.getReadPointer (channel, start) : kSilence.data();

            for (int i = 0; i < n; ++i)
            {
                const auto s = shares[(size_t) i];

                if (s <= 0.0f)
                    samples[i] = dry[i];
                else if (s < 1.0f)
                    samples[i] = dry[i] + s * (samples[i] - dry[i]);
            }
        }
    }

    bypass.processedShare = share;
}

// The output gain of a setting in decibels, worked out again only when the setting moved.
float MorselloEngine::outputGainOf (float decibels) noexcept
{
    if (decibels != outputGainDecibels)
    {
        outputGainDecibels = decibels;
        outputGain = outputGainFor (decibels);
    }

    return outputGain;
}

// A layer whose memory has turned non-finite would feed the guard non-finite samples in every
// later block, and the channel would stay silent until the next jump in the settings. Whichever
// layer it started in, the same block has carried it through the layers after it, so all three
// start afresh (what a jump clears). The processed signal then fades in as after a jump, while
// the dry part of the bite sounds at once.
void MorselloEngine::recoverLayers() noexcept
{
    clearLayers();
    transition.fade = 0.0f;
    ++guardFirings;
}

// Small moves are taken at once; a jump of a kind or knob holds the old settings while the
// processed signal fades out, then clears the layers and takes the new ones.
void MorselloEngine::adopt (const EngineSettings& fresh) noexcept
{
    // The settings in use again, to the bit (every block while nothing is turned), with no jump
    // pending: nothing changes.
    if (hasSettings && ! transition.pending && requestedQuality == qualityInUse
        && std::memcmp (fresh.values.data(), settingsInUse.values.data(), sizeof (fresh.values)) == 0)
        return;

    if (! hasSettings)
    {
        settingsInUse = fresh;
        hasSettings = true;
    }

    for (int index = 0; index < toIndex (ParameterIndex::output); ++index)
    {
        const auto threshold = index <= toIndex (ParameterIndex::fillingType) ? kKindThreshold : kKnobThreshold;

        if (std::abs (fresh[index] - settingsInUse[index]) > threshold)
            transition.pending = true;
    }

    if (requestedQuality != qualityInUse)
        transition.pending = true;

    if (transition.pending && transition.fade <= 0.0f)
    {
        clearLayers();
        meters.clear();
        transition.pending = false;
        settingsInUse = fresh;

        if (requestedQuality != qualityInUse)
            takeRequestedQuality();
    }
    else if (! transition.pending)
    {
        settingsInUse = fresh;
    }

    // The output gain is never held back by a transition.
    settingsInUse[ParameterIndex::output] = fresh[ParameterIndex::output];
}

// Takes the quality asked for. The dry side moves to the other quality's delay and crossfades
// there from the delay it leaves.
void MorselloEngine::takeRequestedQuality() noexcept
{
    previousDryDelay = dryDelay;
    qualityInUse = requestedQuality;
    applyQuality();
    dryCrossfadeRemaining = dryCrossfadeLength;
}

// Keeps the input's recent past, and in "high" (or while the dry side crossfades after a change
// of quality) replaces the dry copy with the input as late as the processed signal will arrive.
// In "standard" at rest the dry copy stays the block's input itself.
void MorselloEngine::delayDry (juce::AudioBuffer<float>& block) noexcept
{
    const auto numChannels = std::min (block.getNumChannels(), dryHistory.getNumChannels());
    const auto numSamples = block.getNumSamples();

    // At no delay and with no crossfade (always so in "standard" once settled) the dry side is
    // the input itself, and the history only records it for a later change of quality.
    if (dryDelay == 0 && dryCrossfadeRemaining <= 0)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            for (int start = 0; start < numSamples; start += kChunkLength)
                dryHistory.write (channel, block.getReadPointer (channel, start), std::min (kChunkLength, numSamples - start));

        return;
    }

    ChunkScratch<ChunkValues> earlier;

    for (int start = 0; start < numSamples; start += kChunkLength)
    {
        const auto n = std::min (kChunkLength, numSamples - start);
        const auto remaining = dryCrossfadeRemaining;
        const auto rewrite = dryDelay != 0 || remaining > 0;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            dryHistory.write (channel, block.getReadPointer (channel, start), n);

            if (! rewrite)
                continue;

            auto* const dry = dryBuffer.getWritePointer (channel, start);
            dryHistory.read (channel, dry, n, dryDelay);

            if (remaining <= 0)
                continue;

            // From the old delay's signal to the new one's, linearly.
            dryHistory.read (channel, earlier.data(), n, previousDryDelay);

            for (int i = 0; i < n; ++i)
            {
                const auto share = (float) std::max (0, remaining - i) / (float) dryCrossfadeLength;
                dry[i] = dry[i] + share * (earlier[(size_t) i] - dry[i]);
            }
        }

        dryCrossfadeRemaining = std::max (0, remaining - n);
    }
}

// "high": delays each channel's processed signal by what its oversampled layers did not, so
// that it reaches the toast a fixed time after its input whatever the kinds.
void MorselloEngine::alignLayers (juce::AudioBuffer<float>& block) noexcept
{
    const auto& s = settingsInUse;
    const auto breadKind = juce::roundToInt (s[ParameterIndex::breadType]);
    const auto fillingKind = (EffectKind) juce::roundToInt (s[ParameterIndex::fillingType]);
    const auto layerLatency = breadLayerLatency (layers.bread1, layers.bread1Slot, breadKind)
                              + EffectEngine::latencyOf (layers.filling, fillingKind)
                              + breadLayerLatency (layers.bread2, layers.bread2Slot, breadKind);
    const auto numChannels = std::min (block.getNumChannels(), padding.getNumChannels());
    const auto numSamples = block.getNumSamples();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // The layers run channels 0 and 1 only; the others pass them undelayed.
        const auto delay = highLatency - toastStage.getLatency() - (channel < 2 ? layerLatency : 0);

        for (int start = 0; start < numSamples; start += kChunkLength)
            padding.process (channel, block.getWritePointer (channel, start), std::min (kChunkLength, numSamples - start), delay);
    }
}

void MorselloEngine::runLayers (juce::AudioBuffer<float>& block) noexcept
{
    const auto& s = settingsInUse;
    const auto breadKind = juce::roundToInt (s[ParameterIndex::breadType]);
    const auto breadMode = static_cast<BreadMode> (juce::roundToInt (s[ParameterIndex::breadMode]));
    const auto fillingKind = juce::roundToInt (s[ParameterIndex::fillingType]);

    const BreadKnobs left { s[ParameterIndex::left1], s[ParameterIndex::left2], s[ParameterIndex::left3] };
    const BreadKnobs right = breadTwoKnobs (breadMode, left, { s[ParameterIndex::right1], s[ParameterIndex::right2], s[ParameterIndex::right3] });

    runBreadLayer (block, layers.bread1, layers.bread1Slot, breadKind, left);
    EffectEngine::process (block, layers.filling, (EffectKind) fillingKind,
                           { s[ParameterIndex::fill1], s[ParameterIndex::fill2], s[ParameterIndex::fill3], s[ParameterIndex::fill4] });
    runBreadLayer (block, layers.bread2, layers.bread2Slot, breadKind, right);
}

// One chunk's ramps: the bite (faded by the jump's transition), the toast's drive D and the
// output gain; the chunk's peaks set to 0 for the mix to raise.
void MorselloEngine::rampChunk (FinishChunk& chunk, int n) noexcept
{
    auto& bite = chunk.bite;
    auto& drive = chunk.drive;
    auto& peak = chunk.peak;

    biteRamp.fill (bite.data(), n);
    toastRamp.fill (drive.data(), n);
    outputGainRamp.fill (chunk.gain.data(), n);

    const auto fadingOut = transition.pending;
    auto fade = transition.fade;

    // A fade at rest (fully in, nothing pending) stays at 1, and multiplying by 1 changes no
    // value, so that case skips the fade's serial steps and the loop vectorises.
    if (! fadingOut && fade == 1.0f)
    {
        for (size_t i = 0; i < (size_t) n; ++i)
        {
            drive[i] = curves::toastDrive (drive[i]);
            peak[i] = 0.0f;
        }

        return;
    }

    const auto fadeOutStep = jumpFadeOutStep (sampleRate);
    const auto fadeInStep = jumpFadeInStep (sampleRate);

    for (int i = 0; i < n; ++i)
    {
        fade = fadingOut ? std::max (fade - fadeOutStep, 0.0f)
                         : std::min (fade + fadeInStep, 1.0f);

        bite[(size_t) i] *= fade;
        drive[(size_t) i] = curves::toastDrive (drive[(size_t) i]);
        peak[(size_t) i] = 0.0f;
    }

    transition.fade = fade;
}

// The toast, tanh (D s) / D, on one channel's chunk in place: at the base rate, or (in "high",
// for a channel the toast's oversampler was prepared for) at the oversampler's top rate, where
// each top-rate sample takes D of the base sample it is made in, both to multiply and to divide,
// so the curve stays the standard one while the drive ramps. curve (values, factor) applies it
// to the n * factor values at the rate chosen.
template <typename Curve>
void MorselloEngine::toastChunk (int channel, float* samples, int n, Curve curve) noexcept
{
    if (qualityInUse == Quality::high && channel < toastStage.oversampler.getNumChannels())
    {
        std::array<float, kChunkLength * Oversampler::kMaxFactor> fast;
        auto& oversampler = toastStage.oversampler;

        oversampler.up (channel, samples, n, fast.data());
        curve (fast.data(), oversampler.getFactor());
        oversampler.down (channel, fast.data(), n, samples);
        return;
    }

    curve (samples, 1);
}

// Whether every ramp of the finishing stage rests and no jump's fade runs: then each of a
// chunk's samples has the same bite, drive and gain, the ramps' targets (rampChunk would fill
// its arrays with them and change no state).
bool MorselloEngine::rampsAtRest() const noexcept
{
    return ! biteRamp.isSmoothing() && ! toastRamp.isSmoothing() && ! outputGainRamp.isSmoothing()
           && ! transition.pending && transition.fade == 1.0f;
}

namespace
{
    using Batch = xsimd::batch<float, xsimd::sse2>;

    // A chunk's bite or gain, one value per sample or one for all.
    struct PerSample
    {
        const float* values;
        Batch batch (int i) const noexcept { return Batch::load_unaligned (values + i); }
        float at (int i) const noexcept { return values[i]; }
    };

    struct Constant
    {
        float value;
        Batch batch (int) const noexcept { return Batch (value); }
        float at (int) const noexcept { return value; }
    };

    // The bite's dry/wet mix and the output gain on one channel's chunk in place, with every
    // non-finite result replaced by silence; raises the chunk's peaks. Returns whether the guard
    // replaced a sample.
    template <typename Bite, typename Gain>
    bool mixAndGuard (float* samples, const float* drySamples, Bite bite, Gain gain, ChunkValues& peak, int n) noexcept
    {
        // Four samples at a time in SSE registers, with the same operations in the same order as
        // the loop below. (Left to the compiler, this loop stays scalar, and the output meters'
        // vector loads then wait on its single-sample stores.)
        constexpr int width = (int) Batch::size;
        const Batch one (1.0f), largest (std::numeric_limits<float>::max()), silence (0.0f);
        xsimd::batch_bool<float, xsimd::sse2> nonFinite (false);
        int i = 0;

        for (; i + width <= n; i += width)
        {
            const auto share = bite.batch (i);
            const auto mixed = (one - share) * Batch::load_unaligned (drySamples + i)
                               + Batch::load_unaligned (samples + i) * share;
            const auto finite = xsimd::abs (mixed) <= largest;
            const auto result = xsimd::select (finite, mixed * gain.batch (i), silence);

            nonFinite = nonFinite || ! finite;
            result.store_unaligned (samples + i);
            xsimd::max (Batch::load_unaligned (peak.data() + i), xsimd::abs (result)).store_unaligned (peak.data() + i);
        }

        bool guardFired = xsimd::any (nonFinite);

        for (; i < n; ++i)
        {
            const auto s = (size_t) i;
            const auto mixed = (1.0f - bite.at (i)) * drySamples[i] + samples[i] * bite.at (i);
            // |mixed| <= the largest float is false for infinities and NaN alike.
            const auto finite = std::abs (mixed) <= std::numeric_limits<float>::max();
            const auto result = finite ? mixed * gain.at (i) : 0.0f;

            guardFired |= ! finite;
            samples[i] = result;
            peak[s] = std::max (peak[s], std::abs (result));
        }

        return guardFired;
    }
} // namespace

// The -1 dBFS peak limiter over one chunk of every channel, from the channels' joint peaks.
// Only the limiter's gain runs from sample to sample. When it already equals the target,
// (gain - target) * release + target is the target itself, so that case skips the arithmetic
// (and the recursion's latency). A chunk whose gains all stay at 1 has every sample within the
// ceiling already: multiplying by 1 and clamping change nothing, so it is left alone.
void MorselloEngine::limitChunk (float* const* channels, int numChannels, int start, FinishChunk& chunk, int n) noexcept
{
    const auto release = outputLimiter.releaseCoefficient;
    auto limiterGain = outputLimiter.gain;
    bool limiting = false;

    for (int i = 0; i < n; ++i)
    {
        const auto p = chunk.peak[(size_t) i];
        const auto target = p > kLimiterCeiling ? kLimiterCeiling / p : 1.0f;

        if (limiterGain > target)
            limiterGain = target;
        else if (limiterGain != target)
            limiterGain = (limiterGain - target) * release + target;

        chunk.limiter[(size_t) i] = limiterGain;
        limiting = limiting || limiterGain != 1.0f;
    }

    outputLimiter.gain = limiterGain;

    if (! limiting)
        return;

    // ceiling / peak * peak can land one rounding step above the ceiling; the clamp keeps the
    // promise that nothing leaves above -1 dBFS.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* const samples = channels[channel] + start;

        for (int i = 0; i < n; ++i)
            samples[i] = juce::jlimit (-kLimiterCeiling, kLimiterCeiling, samples[i] * chunk.limiter[(size_t) i]);
    }
}

// The finishing stage, a chunk of the layers' length at a time, in passes that each do one kind
// of work: the ramps (no audio involved), then per channel the toast alone and the vectorisable
// mix and guard, then the limiter's recursion over the channels' peaks. Every sample sees the
// same operations in the same order as one sample-by-sample loop would give it. Returns whether
// the output guard replaced any sample with silence.
bool MorselloEngine::finish (juce::AudioBuffer<float>& block) noexcept
{
    const auto numChannels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();
    const auto dryChannels = dryBuffer.getNumChannels();

    auto* const* channels = block.getArrayOfWritePointers();
    const auto* const* dry = dryBuffer.getArrayOfReadPointers();

    FinishChunk chunk;
    bool guardFired = false;

    for (int start = 0; start < numSamples; start += kChunkLength)
    {
        const auto n = std::min (kChunkLength, numSamples - start);
        // At rest (nearly always) the chunk's bite, drive and gain are single values, and the
        // per-sample arrays are neither filled nor read.
        const auto atRest = rampsAtRest();

        if (atRest)
            std::fill (chunk.peak.begin(), chunk.peak.begin() + n, 0.0f);
        else
            rampChunk (chunk, n);

        // The values at rest, the ramps' targets (used only at rest).
        const auto bite = biteRamp.getTargetValue();
        const auto drive = curves::toastDrive (toastRamp.getTargetValue());
        const auto gain = outputGainRamp.getTargetValue();

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* const samples = channels[channel] + start;
            // A channel without a dry copy (more channels than prepared) mixes against silence.
            const auto* const drySamples = channel < dryChannels ? dry[channel] + start : kSilence.data();

            if (atRest)
            {
                toastChunk (channel, samples, n, [drive, n] (float* values, int factor)
                            { EffectMath::toastCurveAtRest (drive, n * factor, values); });
                guardFired |= mixAndGuard (samples, drySamples, Constant { bite }, Constant { gain }, chunk.peak, n);
            }
            else
            {
                toastChunk (channel, samples, n, [&chunk, n] (float* values, int factor)
                            {
                                std::array<float, kChunkLength * Oversampler::kMaxFactor> gains;
                                EffectMath::toastCurve (chunk.drive.data(), n, factor, gains.data(), values);
                            });
                guardFired |= mixAndGuard (samples, drySamples, PerSample { chunk.bite.data() }, PerSample { chunk.gain.data() },
                                           chunk.peak, n);
            }
        }

        limitChunk (channels, numChannels, start, chunk, n);
    }

    return guardFired;
}
} // namespace morsello
