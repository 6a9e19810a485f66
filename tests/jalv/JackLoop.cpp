// morsello_jack_loop: plays a test signal into a JACK client's two audio inputs and records its
// two audio outputs, sample-aligned, for the jalv restore test (run_jalv_restore.sh).
//
//   morsello_jack_loop TARGET_CLIENT OUT_PREFIX
//
// Two clients of our own: "morsello-play" feeds the target, "morsello-rec" reads it. JACK runs a
// cycle's clients in the order of their connections (player, target, recorder), so the sample
// recorded at a frame is the target's answer to the sample played at that frame. Both write at
// the frame times JACK gives them; a cycle missed on the way (a gap in those frame times) is an
// error, never a silent shift. Writes OUT_PREFIX-input.wav (what was played) and
// OUT_PREFIX-output.wav (what came back), 32-bit float stereo at the server's rate.

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int numChannels = 2;

// The signal: 0.1 s of silence, then two tones and a deterministic hiss per channel, as the DAW
// tests play, for one second in all.
std::vector<float> testSignal (int channel, int sampleRate)
{
    std::vector<float> samples ((size_t) sampleRate, 0.0f);
    uint64_t state = 1;
    const auto pi = 3.14159265358979323846;

    for (int n = sampleRate / 10; n < sampleRate; ++n)
    {
        state = (state * 1103515245u + 12345u) % 2147483648u;
        const auto hiss = (double) state / 2147483648.0 - 0.5;
        const auto time = (double) n / sampleRate;
        samples[(size_t) n] = channel == 0 ? (float) (0.35 * std::sin (2.0 * pi * 220.0 * time) + 0.15 * std::sin (2.0 * pi * 1375.0 * time) + 0.1 * hiss)
                                           : (float) (0.3 * std::sin (2.0 * pi * 330.0 * time) - 0.2 * hiss);
    }

    return samples;
}

struct Loop
{
    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
    jack_port_t* outputs[numChannels] {};
    jack_port_t* inputs[numChannels] {};

    std::vector<float> played[numChannels], recorded[numChannels];
    size_t length = 0;

    // The frame at which the signal starts; written once by the player's first cycle.
    std::atomic<bool> armed { false }, started { false };
    jack_nframes_t startFrame = 0;
    std::atomic<size_t> recordedFrames { 0 };
    std::atomic<bool> gap { false };
    jack_nframes_t nextPlayerFrame = 0, nextRecorderFrame = 0;
    bool playerRunning = false, recorderRunning = false;
};

int playerProcess (jack_nframes_t numFrames, void* data)
{
    auto& loop = *static_cast<Loop*> (data);
    const auto frame = jack_last_frame_time (loop.player);

    if (loop.armed.load() && ! loop.started.load())
    {
        loop.startFrame = frame;
        loop.nextPlayerFrame = frame;
        loop.playerRunning = true;
        loop.started.store (true);
    }

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (loop.outputs[channel], numFrames));
        std::fill (out, out + numFrames, 0.0f);

        if (! loop.playerRunning)
            continue;

        for (jack_nframes_t i = 0; i < numFrames; ++i)
        {
            const auto position = (size_t) (frame + i - loop.startFrame);

            if (position < loop.length)
                out[i] = loop.played[channel][position];
        }
    }

    if (loop.playerRunning)
    {
        if (frame != loop.nextPlayerFrame)
            loop.gap.store (true);

        loop.nextPlayerFrame = frame + numFrames;
    }

    return 0;
}

int recorderProcess (jack_nframes_t numFrames, void* data)
{
    auto& loop = *static_cast<Loop*> (data);

    if (! loop.started.load())
        return 0;

    const auto frame = jack_last_frame_time (loop.recorder);

    if (! loop.recorderRunning)
    {
        // The recorder's first cycle after the start must be the player's first.
        if (frame != loop.startFrame)
            loop.gap.store (true);

        loop.recorderRunning = true;
        loop.nextRecorderFrame = frame;
    }

    if (frame != loop.nextRecorderFrame)
        loop.gap.store (true);

    loop.nextRecorderFrame = frame + numFrames;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (loop.inputs[channel], numFrames));

        for (jack_nframes_t i = 0; i < numFrames; ++i)
        {
            const auto position = (size_t) (frame + i - loop.startFrame);

            if (position < loop.length)
                loop.recorded[channel][position] = in[i];
        }
    }

    loop.recordedFrames.store (std::min (loop.length, (size_t) (frame + numFrames - loop.startFrame)));
    return 0;
}

// A 32-bit float WAV file (WAVE_FORMAT_IEEE_FLOAT), channels interleaved.
bool writeWav (const std::string& path, const std::vector<float>* channels, int sampleRate)
{
    auto* file = std::fopen (path.c_str(), "wb");

    if (file == nullptr)
        return false;

    const auto frames = (uint32_t) channels[0].size();
    const uint32_t dataBytes = frames * numChannels * 4;
    auto put32 = [file] (uint32_t v)
    { std::fwrite (&v, 4, 1, file); };
    auto put16 = [file] (uint16_t v)
    { std::fwrite (&v, 2, 1, file); };

    std::fwrite ("RIFF", 1, 4, file);
    put32 (36 + dataBytes);
    std::fwrite ("WAVEfmt ", 1, 8, file);
    put32 (16);
    put16 (3); // IEEE float
    put16 (numChannels);
    put32 ((uint32_t) sampleRate);
    put32 ((uint32_t) sampleRate * numChannels * 4);
    put16 (numChannels * 4);
    put16 (32);
    std::fwrite ("data", 1, 4, file);
    put32 (dataBytes);

    for (uint32_t n = 0; n < frames; ++n)
        for (int channel = 0; channel < numChannels; ++channel)
            std::fwrite (&channels[channel][n], 4, 1, file);

    return std::fclose (file) == 0;
}

// The target's audio ports of one direction, in JACK's order (the plug-in's port order).
std::vector<std::string> targetPorts (jack_client_t* client, const std::string& target, unsigned long flags)
{
    std::vector<std::string> names;
    const auto pattern = "^" + target + ":";

    if (const char** ports = jack_get_ports (client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, flags))
    {
        for (auto** port = ports; *port != nullptr; ++port)
            names.emplace_back (*port);

        jack_free (ports);
    }

    return names;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s TARGET_CLIENT OUT_PREFIX\n", argv[0]);
        return 2;
    }

    const std::string target = argv[1], prefix = argv[2];
    Loop loop;

    loop.player = jack_client_open ("morsello-play", JackNoStartServer, nullptr);
    loop.recorder = jack_client_open ("morsello-rec", JackNoStartServer, nullptr);

    if (loop.player == nullptr || loop.recorder == nullptr)
    {
        std::fprintf (stderr, "no JACK server to join\n");
        return 1;
    }

    const auto sampleRate = (int) jack_get_sample_rate (loop.player);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto side = std::string (channel == 0 ? "L" : "R");
        loop.outputs[channel] = jack_port_register (loop.player, ("out_" + side).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        loop.inputs[channel] = jack_port_register (loop.recorder, ("in_" + side).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        loop.played[channel] = testSignal (channel, sampleRate);
        loop.recorded[channel].assign (loop.played[channel].size(), 0.0f);
    }

    loop.length = loop.played[0].size();
    jack_set_process_callback (loop.player, playerProcess, &loop);
    jack_set_process_callback (loop.recorder, recorderProcess, &loop);

    if (jack_activate (loop.player) != 0 || jack_activate (loop.recorder) != 0)
    {
        std::fprintf (stderr, "the JACK clients do not start\n");
        return 1;
    }

    const auto targetInputs = targetPorts (loop.player, target, JackPortIsInput);
    const auto targetOutputs = targetPorts (loop.player, target, JackPortIsOutput);

    if (targetInputs.size() != numChannels || targetOutputs.size() != numChannels)
    {
        std::fprintf (stderr, "%s has %zu audio inputs and %zu audio outputs, not two of each\n",
                      target.c_str(), targetInputs.size(), targetOutputs.size());
        return 1;
    }

    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (jack_connect (loop.player, jack_port_name (loop.outputs[channel]), targetInputs[(size_t) channel].c_str()) != 0
            || jack_connect (loop.recorder, targetOutputs[(size_t) channel].c_str(), jack_port_name (loop.inputs[channel])) != 0)
        {
            std::fprintf (stderr, "the ports of %s do not connect\n", target.c_str());
            return 1;
        }
    }

    // A moment for the new connections to reach the running graph, then the signal.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    loop.armed.store (true);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);

    while (loop.recordedFrames.load() < loop.length && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    jack_deactivate (loop.player);
    jack_deactivate (loop.recorder);
    jack_client_close (loop.player);
    jack_client_close (loop.recorder);

    if (loop.recordedFrames.load() < loop.length)
    {
        std::fprintf (stderr, "the recording did not finish in 30 s\n");
        return 1;
    }

    if (loop.gap.load())
    {
        std::fprintf (stderr, "JACK skipped a cycle during the recording\n");
        return 3;
    }

    if (! writeWav (prefix + "-input.wav", loop.played, sampleRate) || ! writeWav (prefix + "-output.wav", loop.recorded, sampleRate))
    {
        std::fprintf (stderr, "the recordings could not be written\n");
        return 1;
    }

    std::printf ("recorded %zu frames at %d Hz from frame %u\n", loop.length, sampleRate, (unsigned) loop.startFrame);
    return 0;
}
