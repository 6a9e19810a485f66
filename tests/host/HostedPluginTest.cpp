// Loads the built VST3 bundle through the framework's VST3 hosting and checks what a DAW sees.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <dlfcn.h>

#include <functional>

#include "ExpectedHostView.h"
#include "processor/DiceLocks.h"
#include "support/OnScreen.h"

namespace
{
constexpr double testSampleRate = 48000.0;
constexpr int testBlockSize = 512;

// The plug-in's editor on screen, attached to a real window as a host shows it, for as long as
// this lives.
struct EditorOnScreen
{
    explicit EditorOnScreen (juce::AudioPluginInstance& instance) : editor (instance.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        morsello::putOnScreen (*editor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    }

    ~EditorOnScreen()
    {
        if (editor == nullptr)
            return;

        editor->removeFromDesktop();
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

class HostedPlugin : public ::testing::Test
{
protected:
    static juce::PluginDescription describe()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, MORSELLO_VST3_BUNDLE);

        if (types.size() != 1)
            ADD_FAILURE() << "expected one plug-in in " << MORSELLO_VST3_BUNDLE << ", found " << types.size();

        return types.isEmpty() ? juce::PluginDescription() : *types[0];
    }

    static std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::VST3PluginFormat format;
        juce::String error;
        auto instance = format.createInstanceFromDescription (describe(), testSampleRate, testBlockSize, error);

        if (instance == nullptr)
            ADD_FAILURE() << "could not load the plug-in: " << error;

        return instance;
    }

    // Parameter changes travel between the host's view and the plug-in with the audio
    // callback and the message loop, as in a DAW: run one block, then let messages arrive.
    static void exchange (juce::AudioPluginInstance& instance)
    {
        instance.prepareToPlay (testSampleRate, testBlockSize);
        juce::AudioBuffer<float> silence (2, testBlockSize);
        silence.clear();
        juce::MidiBuffer midi;
        for (int round = 0; round < 3; ++round)
        {
            instance.processBlock (silence, midi);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        }
    }

    static std::unique_ptr<juce::AudioPluginInstance> reloadThroughState (juce::AudioPluginInstance& source)
    {
        juce::MemoryBlock state;
        source.getStateInformation (state);

        auto instance = load();

        if (instance != nullptr)
        {
            instance->setStateInformation (state.getData(), (int) state.getSize());
            exchange (*instance);
        }

        return instance;
    }

    static float valueOf (juce::AudioPluginInstance& instance, int index)
    {
        return instance.getParameters()[index]->getValue();
    }
};

TEST_F (HostedPlugin, DescribesItselfAsTheMorselloEffect)
{
    const auto description = describe();
    EXPECT_EQ (description.name, "The Morsello");
    EXPECT_EQ (description.version, MORSELLO_VERSION);
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_TRUE (description.category.contains ("Fx"));
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "The Morsello");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_DOUBLE_EQ (instance->getTailLengthSeconds(), 4.0);
}

TEST_F (HostedPlugin, ShowsSixteenParametersInOrderPlusBypassAndProgram)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 18);

    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (expectedParameters[i].name);
        const auto& expected = expectedParameters[i];
        auto* parameter = parameters[i];

        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getLabel(), expected.unit);
        EXPECT_NEAR (parameter->getDefaultValue(), expected.defaultValue, 1.0e-6f);
        EXPECT_TRUE (parameter->isAutomatable());

        if (expected.numSteps > 0)
            EXPECT_EQ (parameter->getNumSteps(), expected.numSteps);
        else
            EXPECT_EQ (parameter->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
    }

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_GE (parameters.indexOf (bypass), 16);

    const auto programIndex = parameters[16] == bypass ? 17 : 16;
    EXPECT_EQ (parameters[programIndex]->getName (100), "Program");
    EXPECT_EQ (parameters[programIndex]->getNumSteps(), 16);
}

TEST_F (HostedPlugin, ListsTheSixteenRecipesAsProgramsAndAppliesThem)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    ASSERT_EQ (instance->getNumPrograms(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (instance->getProgramName (i), expectedProgramNames[i]);

    EXPECT_EQ (instance->getCurrentProgram(), 0);
    instance->setCurrentProgram (3); // "jam tomorrow": chorus, link, delay
    exchange (*instance);
    EXPECT_EQ (instance->getCurrentProgram(), 3);

    // The framework's host keeps its own copy of the values and does not refresh it from
    // changes the plug-in makes while processing, so the plug-in's values are read back
    // through its saved state, restored into a second instance.
    const auto reloaded = reloadThroughState (*instance);
    ASSERT_NE (reloaded, nullptr);
    EXPECT_NEAR (valueOf (*reloaded, 0), 2.0f / 12.0f, 1.0e-6f);
    EXPECT_NEAR (valueOf (*reloaded, 1), 0.0f, 1.0e-6f);
    EXPECT_NEAR (valueOf (*reloaded, 2), 2.0f / 8.0f, 1.0e-6f);
    EXPECT_NEAR (valueOf (*reloaded, 3), 0.34f, 1.0e-6f);
    EXPECT_NEAR (valueOf (*reloaded, 9), 0.48f, 1.0e-6f);
    EXPECT_NEAR (valueOf (*reloaded, 14), 0.42f, 1.0e-6f);
    EXPECT_NEAR (valueOf (*reloaded, 15), 18.0f / 24.0f, 1.0e-6f); // output untouched
}

TEST_F (HostedPlugin, StateSavedThroughTheHostRestoresIntoAFreshInstance)
{
    const auto source = load();
    ASSERT_NE (source, nullptr);

    auto& parameters = source->getParameters();
    parameters[0]->setValueNotifyingHost (11.0f / 12.0f); // resonator
    parameters[4]->setValueNotifyingHost (0.123f);        // left2
    parameters[15]->setValueNotifyingHost (0.25f);        // output -12 dB
    exchange (*source);

    const auto restored = reloadThroughState (*source);
    ASSERT_NE (restored, nullptr);

    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (expectedParameters[i].name);
        EXPECT_NEAR (valueOf (*restored, i), valueOf (*source, i), 1.0e-6f);
    }

    EXPECT_NEAR (valueOf (*restored, 0), 11.0f / 12.0f, 1.0e-6f);
    EXPECT_NEAR (valueOf (*restored, 4), 0.123f, 1.0e-6f);
    EXPECT_NEAR (valueOf (*restored, 15), 0.25f, 1.0e-6f);
}

// A DAW reopening a project restores the chunk into a fresh instance and then selects the
// program it remembers. The edits made after that program was chosen must come back.
TEST_F (HostedPlugin, ReopenedProjectKeepsTheEditsMadeAfterChoosingAProgram)
{
    const auto source = load();
    ASSERT_NE (source, nullptr);

    source->setCurrentProgram (9); // "wrong lunch"
    exchange (*source);
    auto& parameters = source->getParameters();
    parameters[13]->setValueNotifyingHost (0.9f);         // toast
    parameters[4]->setValueNotifyingHost (0.333f);        // left2
    parameters[0]->setValueNotifyingHost (10.0f / 12.0f); // wavefold
    exchange (*source);

    juce::MemoryBlock state;
    source->getStateInformation (state);

    const auto reopened = load();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (reopened->getCurrentProgram(), 9);
    reopened->setCurrentProgram (9);
    exchange (*reopened);

    // Both instances' values are read through their saved states (see the program test above).
    const auto expected = reloadThroughState (*source);
    const auto check = reloadThroughState (*reopened);
    ASSERT_NE (expected, nullptr);
    ASSERT_NE (check, nullptr);

    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (expectedParameters[i].name);
        EXPECT_NEAR (valueOf (*check, i), valueOf (*expected, i), 1.0e-6f);
    }

    EXPECT_NEAR (valueOf (*check, 3), 0.73f, 1.0e-6f); // left1 from the recipe
    EXPECT_NEAR (valueOf (*check, 4), 0.333f, 1.0e-6f);
    EXPECT_NEAR (valueOf (*check, 13), 0.9f, 1.0e-6f);
    EXPECT_NEAR (valueOf (*check, 0), 10.0f / 12.0f, 1.0e-6f);
    EXPECT_EQ (check->getCurrentProgram(), 9);
}

TEST_F (HostedPlugin, AcceptsMatchingMonoAndStereoLayoutsOnly)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout result;
        result.inputBuses.add (in);
        result.outputBuses.add (out);
        return result;
    };

    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono())));
}

TEST_F (HostedPlugin, OpensItsEditorAtTheStartSize)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    const EditorOnScreen shown (*instance);
    ASSERT_NE (shown.editor, nullptr);
    EXPECT_EQ (shown.editor->getWidth(), 1254);
    EXPECT_EQ (shown.editor->getHeight(), 706);
}

// The window's size and the dice locks are root attributes of the plug-in's own chunk, carried in
// the host's chunk (base64 in its IComponent element). Set there, they come back out of the
// plug-in and of a second instance restored from its state, and the restored instance's editor
// opens at the kept size. A fresh instance's chunk has neither.
TEST_F (HostedPlugin, KeepsTheWindowSizeAndDiceLocksThroughItsStateAndOpensAtThatSize)
{
    const auto pluginStateOf = [] (juce::AudioPluginInstance& instance) -> std::unique_ptr<juce::XmlElement>
    {
        juce::MemoryBlock hostChunk, component;
        instance.getStateInformation (hostChunk);

        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostChunk.getData(), (int) hostChunk.getSize()))
            if (auto* element = xml->getChildByName ("IComponent"))
                component.fromBase64Encoding (element->getAllSubText());

        return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    };

    const auto source = load();
    ASSERT_NE (source, nullptr);
    auto state = pluginStateOf (*source);
    ASSERT_NE (state, nullptr);
    EXPECT_FALSE (state->hasAttribute ("windowSize"));
    EXPECT_FALSE (state->hasAttribute ("diceLocks"));

    const auto locks = morsello::diceLocksToText (morsello::bitOf (morsello::DiceLock::kinds) | morsello::bitOf (morsello::DiceLock::toast));
    state->setAttribute ("windowSize", "1463x823");
    state->setAttribute ("diceLocks", locks);
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (*state, component);
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock hostChunk;
    juce::AudioProcessor::copyXmlToBinary (hostState, hostChunk);
    source->setStateInformation (hostChunk.getData(), (int) hostChunk.getSize());
    exchange (*source);

    const auto restored = reloadThroughState (*source);
    ASSERT_NE (restored, nullptr);

    for (auto* instance : { source.get(), restored.get() })
    {
        const auto saved = pluginStateOf (*instance);
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getStringAttribute ("windowSize"), "1463x823");
        EXPECT_EQ (saved->getStringAttribute ("diceLocks"), locks);
    }

    const EditorOnScreen shown (*restored);
    ASSERT_NE (shown.editor, nullptr);
    EXPECT_EQ (shown.editor->getWidth(), 1463);
    EXPECT_EQ (shown.editor->getHeight(), 823);
}

// Mouse and keys as a user's hardware makes them, through the virtual display's XTest
// extension (libxtst6, which the GTK development package brings): the events reach the plug-in's
// own window as they would in a DAW. The libraries are opened at run time, as the X error
// handler above is, so the test links no X library.
class FakeInput
{
public:
    FakeInput()
    {
        x11 = dlopen ("libX11.so.6", RTLD_LAZY);
        xtest = dlopen ("libXtst.so.6", RTLD_LAZY);

        if (x11 == nullptr || xtest == nullptr)
            return;

        openDisplay = reinterpret_cast<void* (*) (const char*)> (dlsym (x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<int (*) (void*)> (dlsym (x11, "XCloseDisplay"));
        flush = reinterpret_cast<int (*) (void*)> (dlsym (x11, "XFlush"));
        keycodeOf = reinterpret_cast<unsigned char (*) (void*, unsigned long)> (dlsym (x11, "XKeysymToKeycode"));
        fakeMotion = reinterpret_cast<int (*) (void*, int, int, int, unsigned long)> (dlsym (xtest, "XTestFakeMotionEvent"));
        fakeButton = reinterpret_cast<int (*) (void*, unsigned int, int, unsigned long)> (dlsym (xtest, "XTestFakeButtonEvent"));
        fakeKey = reinterpret_cast<int (*) (void*, unsigned int, int, unsigned long)> (dlsym (xtest, "XTestFakeKeyEvent"));

        if (openDisplay != nullptr && closeDisplay != nullptr && flush != nullptr && keycodeOf != nullptr
            && fakeMotion != nullptr && fakeButton != nullptr && fakeKey != nullptr)
            display = openDisplay (nullptr);
    }

    ~FakeInput()
    {
        if (display != nullptr)
            closeDisplay (display);

        for (auto* library : { xtest, x11 })
            if (library != nullptr)
                dlclose (library);
    }

    bool isReady() const { return display != nullptr; }

    // A left click at a point of the screen, without moving in between. Each event is let
    // arrive before the next, as a hand's would: the framework reads the keyboard's state as
    // it handles an event, so a key already released would be missed.
    void click (juce::Point<int> screenPosition)
    {
        send ([&]
              { fakeMotion (display, -1, screenPosition.x, screenPosition.y, 0); });
        send ([&]
              { fakeButton (display, 1, 1, 0); });
        send ([&]
              { fakeButton (display, 1, 0, 0); });
    }

    // A key (an X key symbol) pressed and released while the modifier keys are held.
    void press (unsigned long key, std::initializer_list<unsigned long> modifiers = {})
    {
        for (auto modifier : modifiers)
            send ([&]
                  { fakeKey (display, keycodeOf (display, modifier), 1, 0); });

        send ([&]
              { fakeKey (display, keycodeOf (display, key), 1, 0); });
        send ([&]
              { fakeKey (display, keycodeOf (display, key), 0, 0); });

        for (auto modifier : modifiers)
            send ([&]
                  { fakeKey (display, keycodeOf (display, modifier), 0, 0); });
    }

    static constexpr unsigned long downKey = 0xff54, controlKey = 0xffe3, shiftKey = 0xffe1, zKey = 0x7a;

private:
    // One event, then the host's message loop (which also runs the plug-in's window) for a while.
    void send (const std::function<void()>& event)
    {
        event();
        flush (display);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    }

    void *x11 = nullptr, *xtest = nullptr, *display = nullptr;
    void* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (void*) = nullptr;
    int (*flush) (void*) = nullptr;
    unsigned char (*keycodeOf) (void*, unsigned long) = nullptr;
    int (*fakeMotion) (void*, int, int, int, unsigned long) = nullptr;
    int (*fakeButton) (void*, unsigned int, int, unsigned long) = nullptr;
    int (*fakeKey) (void*, unsigned int, int, unsigned long) = nullptr;
};

// What the host hears of the parameters: gestures and changes, in order ("begin 0", "change 0",
// "end 0" for the first parameter).
struct ParameterEvents final : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.add ("change " + juce::String (index)); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.add ("begin " + juce::String (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.add ("end " + juce::String (index)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    static juce::StringArray oneGestureOf (int index)
    {
        return { "begin " + juce::String (index), "change " + juce::String (index), "end " + juce::String (index) };
    }

    juce::StringArray events;
};

// Undo and redo in the hosted editor, from the keys a user presses there, reach the host as
// parameter changes inside gestures, so a host's automation and its own undo record them. A
// click on the window's background gives the keys to its first control (bread 1's kind menu),
// Down moves it to the next kind (one step), Ctrl+Z takes the step back, Ctrl+Shift+Z makes it
// again.
TEST_F (HostedPlugin, UndoAndRedoInTheEditorReachTheHostAsGestures)
{
    FakeInput input;
    ASSERT_TRUE (input.isReady()) << "no XTest on this display";

    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    exchange (*instance);
    const auto before = instance->getParameters()[0]->getValue();

    const EditorOnScreen shown (*instance);
    ASSERT_NE (shown.editor, nullptr);
    const auto& editor = shown.editor;

    ParameterEvents heard;
    instance->addListener (&heard);

    const auto run = [&heard] (std::function<void()> action)
    {
        heard.events.clear();
        action();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
    };

    run ([&]
         { input.click (editor->getScreenPosition() + juce::Point<int> (15, 15)); });
    EXPECT_TRUE (heard.events.isEmpty()) << "a click on the background changed " << heard.events.joinIntoString (", ");

    run ([&]
         { input.press (FakeInput::downKey); });
    ASSERT_EQ (heard.events, ParameterEvents::oneGestureOf (0)) << "the keys did not reach bread 1's kind menu";
    const auto after = instance->getParameters()[0]->getValue();
    ASSERT_NE (after, before);

    run ([&]
         { input.press (FakeInput::zKey, { FakeInput::controlKey }); });
    EXPECT_EQ (heard.events, ParameterEvents::oneGestureOf (0));
    EXPECT_EQ (instance->getParameters()[0]->getValue(), before);

    run ([&]
         { input.press (FakeInput::zKey, { FakeInput::controlKey, FakeInput::shiftKey }); });
    EXPECT_EQ (heard.events, ParameterEvents::oneGestureOf (0));
    EXPECT_EQ (instance->getParameters()[0]->getValue(), after);

    instance->removeListener (&heard);
}

TEST_F (HostedPlugin, PassesAudioThrough)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    // With bite at 0 the output is the dry input times the output gain (0 dB).
    instance->getParameters()[14]->setValueNotifyingHost (0.0f);
    instance->prepareToPlay (testSampleRate, testBlockSize);

    juce::AudioBuffer<float> buffer (2, testBlockSize);
    juce::MidiBuffer midi;
    float largestError = 0.0f;

    for (int block = 0; block < 8; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < testBlockSize; ++i)
                buffer.setSample (channel, i, 0.5f * std::sin (0.05f * (float) (block * testBlockSize + i) + (float) channel));

        juce::AudioBuffer<float> input (buffer);
        instance->processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < testBlockSize; ++i)
                largestError = std::max (largestError, std::abs (buffer.getSample (channel, i) - input.getSample (channel, i)));
    }

    EXPECT_LT (largestError, 1.0e-6f);
    instance->releaseResources();
}
} // namespace
