/*
 * Renders an input through a plug-in instance with two threads. The worker runs either the offline
 * or the real-time block loop and publishes its progress in an atomic; the calling thread turns
 * that progress into automation values, idle ticks and the bar until the worker reports that it is
 * done. Both loops go on until the output is as long as the input, feeding silence after the
 * input's end so that delayed samples still come out. An exception in the worker is carried over
 * and rethrown after the join.
 */
#include "host/Renderer.h"

#include "host/HostError.h"
#include "host/HostInstance.h"
#include "host/ProgressBar.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <thread>

namespace Vantrel::Host
{

using namespace zevo::platform;
using Clock = std::chrono::steady_clock;

namespace
{

constexpr int32_t offlineBlockLimit = 512;

// Block buffers for the plug-in, one per channel, and the host's pointer arrays to them.
struct Blocks
{
    Blocks(int32_t channels, int32_t frames) : samples(size_t(channels), std::vector<float>(size_t(frames)))
    {
        // The pointers stay valid because samples is not resized after this.
        for (auto& channel : samples)
            pointers.push_back(channel.data());
    }
    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
};

// Copies frames samples of the input from start on into the block, silence past the end.
void fillBlock(Blocks& block, const AudioData& input, int64_t start, int32_t frames)
{
    const int64_t total = input.frameCount();
    for (size_t c = 0; c < block.samples.size(); ++c)
    {
        // A block with more channels than the input repeats the input's last channel, so the input
        // needs at least one.
        const std::vector<float>& source = input.channels[std::min(c, input.channels.size() - 1)];
        for (int32_t i = 0; i < frames; ++i)
        {
            const int64_t at = start + i;
            block.samples[c][size_t(i)] = at < total ? source[size_t(at)] : 0.0f;
        }
    }
}

// Appends the block's samples from first on to the output, up to the output's length.
void keep(AudioData& output, const Blocks& block, int32_t first, int32_t count, int64_t& written)
{
    const int64_t total = output.frameCount();
    // The last block is cut off at the output's length, and a first equal to count adds nothing.
    for (int32_t i = first; i < count && written < total; ++i, ++written)
        for (size_t c = 0; c < output.channels.size(); ++c)
            output.channels[c][size_t(written)] = block.samples[c][size_t(i)];
}

void renderOffline(HostedOffline& offline, const AudioData& input, AudioData& output, int32_t blockSize,
                   std::atomic<int64_t>& progress)
{
    const int32_t inputs = int32_t(input.channels.size());
    const int32_t outputs = int32_t(output.channels.size());
    const int32_t frames = std::clamp(blockSize, 1, offlineBlockLimit);
    Blocks in(inputs, frames);
    Blocks out(outputs, frames);
    const int64_t total = input.frameCount();
    int64_t read = 0;
    int64_t written = 0;
    int32_t emptyBlocks = 0;
    while (written < total)
    {
        fillBlock(in, input, read, frames);
        read += frames;
        // The connectors are set again before each render call; a null one is skipped.
        for (int32_t c = 0; c < inputs; ++c)
            if (HostedOffline::Connector* connector = offline.getInputConnector(c))
                *connector = {in.pointers[size_t(c)], frames};
        for (int32_t c = 0; c < outputs; ++c)
            if (HostedOffline::Connector* connector = offline.getOutputConnector(c))
                *connector = {out.pointers[size_t(c)], 0};
        const int32_t got = offline.render(false);
        // The clamp keeps a negative or too large answer inside the block buffer.
        keep(output, out, 0, std::clamp(got, 0, frames), written);
        // The latency of a pass is dropped from its first blocks; a plug-in that gives nothing for
        // much longer than any latency it could have has stopped.
        emptyBlocks = got > 0 ? 0 : emptyBlocks + 1;
        // Without this limit, a plug-in that gives no samples would keep the loop running forever.
        // One block with output resets the count.
        if (emptyBlocks > 1000)
            throw HostError("the plug-in's offline process gives no output");
        // read can pass the input's end while the output is still catching up, so the progress is
        // capped at the total.
        progress.store(std::min(read, total));
    }
}

void renderRealTime(HostedRealTime& realTime, const AudioData& input, AudioData& output, int32_t blockSize,
                    int32_t latency, bool paced, std::atomic<int64_t>& progress)
{
    const int32_t frames = std::max(blockSize, 1);
    Blocks in(int32_t(input.channels.size()), frames);
    Blocks out(int32_t(output.channels.size()), frames);
    const int64_t total = input.frameCount();
    const auto blockTime = std::chrono::duration<double>(double(frames) / input.sampleRate);
    const Clock::time_point start = Clock::now();
    int64_t rendered = 0; // samples the plug-in has produced, its latency included
    int64_t written = 0;
    for (int64_t block = 0; written < total; ++block)
    {
        fillBlock(in, input, rendered, frames);
        realTime.render(in.pointers.data(), out.pointers.data(), frames);
        // The first latency samples of the stream are the plug-in's delay.
        const int64_t skip = std::clamp<int64_t>(latency - rendered, 0, frames);
        keep(output, out, int32_t(skip), frames, written);
        rendered += frames;
        progress.store(std::min(rendered, total));
        if (paced)
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(blockTime * double(block + 1)));
    }
}

} // namespace

RenderOutcome render(HostInstance& instance, const AudioData& input, const RenderSettings& settings)
{
    HostedProcess& process = instance.getProcess();
    RenderOutcome outcome;
    outcome.latency = instance.getLatency();
    outcome.output.sampleRate = input.sampleRate;
    outcome.output.container = input.container;
    outcome.output.format = input.format;
    // The output gets its full length here, because the render loops take their end from the
    // input's length and keep writes only into existing samples.
    outcome.output.channels.assign(size_t(instance.getOutputChannels()),
                                   std::vector<float>(size_t(input.frameCount()), 0.0f));

    HostedRealTime* realTime = settings.realTime ? process.asRealTime() : nullptr;
    HostedOffline* offline = settings.realTime ? nullptr : process.asOffline();
    // Just one of the two pointers can be set, by the mode asked for; there is no falling back
    // from one process to the other.
    if (!realTime && !offline)
        throw HostError(instance.getType().getName() + " has no " +
                        (settings.realTime ? "real-time" : "offline") + " process");

    // A pass starts on the main thread, before its blocks.
    if (offline)
        offline->startPass(0);
    std::atomic<int64_t> progress{0};
    std::atomic<bool> done{false};
    // Written by the worker and read here only after the join, so it needs no lock.
    std::exception_ptr failure;
    const Clock::time_point start = Clock::now();
    std::thread worker([&] {
        try
        {
            if (realTime)
                renderRealTime(*realTime, input, outcome.output, settings.blockSize, outcome.latency,
                               settings.paced, progress);
            else
                renderOffline(*offline, input, outcome.output, settings.blockSize, progress);
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        // Set after a failure as well, or the loop on the main thread would never end.
        done.store(true);
    });

    // The host's main thread while the audio runs: automation, idle, progress.
    ProgressBar bar(settings.progress);
    // At least 1, so that an empty input does not divide by zero.
    const double total = double(std::max<int64_t>(input.frameCount(), 1));
    // The last value delivered for each move, so that a control is updated only when its rounded
    // value changes.
    std::vector<int32_t> sent(settings.automation.size());
    for (size_t i = 0; i < settings.automation.size(); ++i)
    {
        sent[i] = settings.automation[i].from;
        process.updateControlValue(settings.automation[i].controlId, sent[i]);
    }
    Clock::time_point lastIdle = start;
    while (!done.load())
    {
        const double fraction = double(progress.load()) / total;
        for (size_t i = 0; i < settings.automation.size(); ++i)
        {
            const Automation& move = settings.automation[i];
            // Worked out in double, so that the difference of two distant int32_t values cannot
            // overflow. A move from 100 to 300 at a fraction of 0.25 gives 150.
            const auto value = int32_t(std::llround(double(move.from) + (double(move.to) - double(move.from)) * fraction));
            if (value != sent[i])
            {
                process.updateControlValue(move.controlId, value);
                sent[i] = value;
            }
        }
        const Clock::time_point now = Clock::now();
        if (settings.idleTick && now - lastIdle >= std::chrono::milliseconds(50))
        {
            settings.idleTick();
            lastIdle = now;
        }
        bar.update(fraction, std::chrono::duration<double>(now - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    bar.finish();
    // The loop may end before it has seen the last progress, so each control is brought to its end
    // value here, after a failed render too.
    for (size_t i = 0; i < settings.automation.size(); ++i)
        if (sent[i] != settings.automation[i].to)
            process.updateControlValue(settings.automation[i].controlId, settings.automation[i].to);
    // Rethrown only once the thread is joined and the bar is cleared.
    if (failure)
        std::rethrow_exception(failure);
    return outcome;
}

} // namespace Vantrel::Host
