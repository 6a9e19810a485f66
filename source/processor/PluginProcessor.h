#pragma once

#include "dsp/MorselloEngine.h"
#include "processor/CompareSlots.h"
#include "processor/DiceLocks.h"
#include "processor/EditHistory.h"
#include "processor/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <random>

namespace morsello
{
// The plug-in's audio processor: one per instance. It owns the parameters, the engine that makes
// the sound, the index of the last factory recipe applied and the randomiser's generator. Each
// block, it reads the parameters into the engine's settings and hands the block to the engine.
class MorselloAudioProcessor final : public juce::AudioProcessor
{
public:
    MorselloAudioProcessor();
    ~MorselloAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    // Runs on the audio thread: allocates nothing, locks nothing, throws nothing.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) noexcept override;
    using juce::AudioProcessor::processBlock;

    // The host's own bypass (the VST3 wrapper's bypass parameter, the LV2 "enabled" port) calls
    // this instead of processBlock. The engine fades to the dry input delayed by the latency the
    // plug-in reports, and rests there (see MorselloEngine::setBypassed). Audio thread, like
    // processBlock.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) noexcept override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    // Defined in editor/PluginEditor.cpp, beside the editor it makes: the processor's own files
    // never include the editor.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Moves one parameter as a user would: one change gesture, the value snapped to the
    // parameter's legal values (plain units; a choice takes its index). Unknown IDs are ignored.
    void setParameterValue (const juce::String& parameterId, float plainValue);

    // Sets the fifteen parameters of a factory recipe (all but `output`), one gesture each, makes
    // it the current program and tells the host so. Indices outside 0..15 do nothing.
    void applyFactoryRecipe (int index);

    // Makes `newState` the parameter tree's state (under the tree's lock). Parameters that it
    // does not list keep their present values.
    void replaceParameterState (juce::ValueTree newState);

    // The type of the parameter tree's state, and so the root tag of saved states.
    static const juce::Identifier stateType;

    // The root attribute of a host chunk that holds the current program's index.
    static const juce::Identifier programProperty;

    // The root attribute of a host chunk that holds the quality, "high" when it is; a chunk
    // without it (or with any other value) is "standard".
    static const juce::Identifier qualityProperty;

    // The instance's quality (not a parameter: no recipe, file or the dice touch it; the host
    // chunk keeps it). Setting it tells the host the latency it brings; the engine takes it
    // with the next blocks, through a fade like a change of kind. Message thread (or a host's
    // state-restoring thread).
    void setQuality (Quality newQuality);
    Quality getQuality() const noexcept { return quality.load(); }

    // A size of the editor's window, in window units.
    struct WindowSize
    {
        int width, height;
        bool operator== (const WindowSize& other) const noexcept { return width == other.width && height == other.height; }
        bool operator!= (const WindowSize& other) const noexcept { return ! operator== (other); }
    };

    // The window's limits: a new instance's editor opens at the start size, and the user may
    // resize it (keeping the ratio of the largest) between the smallest and the largest.
    static constexpr WindowSize startWindowSize { 1254, 706 };
    static constexpr WindowSize smallestWindowSize { 1170, 658 };
    static constexpr WindowSize largestWindowSize { 1672, 941 };
    static bool isWithinLimits (WindowSize size) noexcept;

    // The root attribute of a host chunk that holds the editor's size as "<width>x<height>",
    // written only when it is not the start size; a chunk without it, or with a size outside the
    // limits, opens the editor at the start size.
    static const juce::Identifier windowSizeProperty;

    // The size the instance's editor last had (the start size until one was resized). The editor
    // sets it as it is resized and opens at it. A size outside the limits is ignored.
    void setWindowSize (WindowSize newSize) noexcept;
    WindowSize getWindowSize() const noexcept;

    // The parts of a recipe that the chef's choice leaves alone (processor/DiceLocks.h), kept
    // per instance. The host chunk keeps them as the root attribute below, written only when any
    // is set; a chunk without it locks nothing.
    static const juce::Identifier diceLocksProperty;
    void setDiceLocks (DiceLocks newLocks) noexcept { diceLocks = newLocks; }
    DiceLocks getDiceLocks() const noexcept { return diceLocks.load(); }

    // The parameters, as the editor's attachments and the recipe files use them.
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return apvts; }
    const juce::AudioProcessorValueTreeState& getParameterTree() const noexcept { return apvts; }

    // The peak meters of the audio going in and out, for the editor's display.
    LevelMeters& getLevelMeters() noexcept { return engine.getMeters(); }

    // The engine, for inspection between blocks.
    const MorselloEngine& getEngine() const noexcept { return engine; }

    // The undo history of the user's changes in the editor (message thread only).
    EditHistory& getHistory() noexcept { return history; }

    // The A/B compare slots (message thread only; not in the host's chunk).
    CompareSlots& getCompareSlots() noexcept { return compareSlots; }

    // The generator behind the chef's choice; seeded from the system when the instance is made.
    std::mt19937& getRandomGenerator() noexcept { return randomGenerator; }

private:
    // Every parameter's present raw value, in host order.
    EngineSettings readSettings() const noexcept;

    // One host block, bypassed by the host or not.
    void processAudio (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;

    // Sets the recipe's fifteen parameters and makes it the current program; false for an index
    // outside 0..15, which changes nothing.
    bool setRecipe (int index);

    // Tells the listeners (the host's wrapper) every parameter's value again, once after each
    // state restore: when the host next reads the current program or prepares the plug-in to
    // play, whichever comes first.
    void announceRestoredValues();

    // A saved program index, or -1 when the text is not a factory recipe's index.
    static int programFromText (const juce::String& text);

    // A saved window size, or the start size when the text is not "<width>x<height>" within the
    // limits.
    static WindowSize windowSizeFromText (const juce::String& text);

    juce::AudioProcessorValueTreeState apvts;
    MorselloEngine engine;
    std::mt19937 randomGenerator;
    EditHistory history { *this };
    CompareSlots compareSlots { *this, history };
    // Set by the recipes on the message thread and by state restores, which some hosts make
    // from threads of their own; read by host saves on any thread.
    std::atomic<int> currentProgram { 0 };
    std::atomic<bool> restoredValuesToAnnounce { false };
    // Set on the message thread, read by the audio thread once per block.
    std::atomic<Quality> quality { Quality::standard };
    // Width and height in one word (width in the high half), so a host save on another thread
    // never reads half of a change.
    std::atomic<DiceLocks> diceLocks { 0 };
    std::atomic<std::uint32_t> windowSize { packWindowSize (startWindowSize) };
    static constexpr std::uint32_t packWindowSize (WindowSize size) noexcept
    {
        return ((std::uint32_t) size.width << 16) | (std::uint32_t) size.height;
    }

    // Raw-value pointers cached once, so the audio thread does no look-up by name.
    std::array<std::atomic<float>*, kNumParameters> rawParameters {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorselloAudioProcessor)
};
} // namespace morsello
