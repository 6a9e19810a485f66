#pragma once

// morsello-render's progress bar and its pool of worker threads.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace morsello
{
// Shows a bar on standard error while work is done, when that is a terminal and the work takes
// more than a moment.
class ProgressBar
{
public:
    ProgressBar (bool enabled, juce::int64 totalSamples)
        : shown (enabled && isatty (STDERR_FILENO) != 0), total (std::max<juce::int64> (1, totalSamples)) {}

    void update (juce::int64 done)
    {
        if (! shown || std::chrono::steady_clock::now() - started < std::chrono::milliseconds (1500))
            return;

        constexpr int width = 40;
        const auto fraction = std::min (1.0, (double) done / (double) total);
        const auto filled = (int) (fraction * width);
        std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), ' ') << "] "
                  << (int) (fraction * 100.0) << "%" << std::flush;
        drawn = true;
    }

    // Takes the bar off the terminal, before anything else is printed there.
    void finish()
    {
        if (drawn)
            std::cerr << "\r" << std::string (50, ' ') << "\r" << std::flush;

        drawn = false;
    }

    ~ProgressBar() { finish(); }

private:
    const bool shown;
    const juce::int64 total;
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    bool drawn = false;
};

// Runs job(index) for every index on as many threads as there are cores (and jobs), while the
// main thread keeps the progress bar.
inline void runOnAllCores (int numJobs, const std::function<void (int)>& job, ProgressBar& progress, const std::atomic<juce::int64>& done)
{
    std::atomic<int> next { 0 };
    const auto numThreads = std::max (1, std::min (numJobs, (int) std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    std::atomic<int> running { numThreads };

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&]
                              {
                                  for (int index; (index = next++) < numJobs;)
                                      job (index);

                                  --running; });

    while (running > 0)
    {
        progress.update (done);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    for (auto& thread : threads)
        thread.join();

    progress.finish();
}
} // namespace morsello
