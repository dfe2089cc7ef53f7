/*
 * Plays an input in a loop through a real-time process on an audio thread. The constructor starts
 * run, which fills a block, renders it, counts it and sleeps until the next is due; the destructor
 * raises the stop flag and joins. The process and the input are held by reference, so both must
 * outlive the object.
 */
#include "host/LoopedRender.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace Vantrel::Host
{

LoopedRender::LoopedRender(zevo::platform::HostedRealTime& process, const AudioData& input, int32_t outputChannels,
                           int32_t blockSize)
{
    thread_ = std::thread([this, &process, &input, outputChannels, blockSize] { run(process, input, outputChannels, blockSize); });
}

LoopedRender::~LoopedRender()
{
    stop_.store(true);
    thread_.join();
}

void LoopedRender::run(zevo::platform::HostedRealTime& process, const AudioData& input, int32_t outputChannels,
                       int32_t blockSize)
{
    using Clock = std::chrono::steady_clock;
    const auto frames = size_t(std::max(blockSize, 1));
    const int64_t length = input.frameCount();
    std::vector<std::vector<float>> in(input.channels.size(), std::vector<float>(frames));
    std::vector<std::vector<float>> out(size_t(std::max(outputChannels, 1)), std::vector<float>(frames));
    std::vector<float*> inputs, outputs;
    for (auto& channel : in)
        inputs.push_back(channel.data());
    for (auto& channel : out)
        outputs.push_back(channel.data());
    const auto blockTime = std::chrono::duration<double>(double(frames) / std::max(input.sampleRate, 1));
    const Clock::time_point start = Clock::now();
    int64_t position = 0;
    for (int64_t block = 0; !stop_.load(); ++block)
    {
        // The read position wraps inside a block too: with 5 input samples and blocks of 4, the
        // second block takes samples 4, 0, 1, 2 and leaves position at 3. An empty input gives
        // silence.
        for (size_t c = 0; c < in.size(); ++c)
            for (size_t i = 0; i < frames; ++i)
                in[c][i] = length > 0 ? input.channels[c][size_t((position + int64_t(i)) % length)] : 0.0f;
        position = length > 0 ? (position + int64_t(frames)) % length : 0;
        process.render(inputs.data(), outputs.data(), int32_t(frames));
        blocks_.fetch_add(1);
        // Deadlines count from the start, so late wake-ups do not add up.
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(blockTime * double(block + 1)));
    }
}

} // namespace Vantrel::Host
