#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace zevo
{

// A sliding window of samples with their running sum and maximum, read as a whole (average, peak) or
// block by block (the largest sample of each run of block-size samples, oldest first).
//
// Threads: one thread adds (a CPU meter's timer) while others read; every field a reader sees is a
// relaxed atomic, so a reader gets a window that may be halfway through an update, never a torn value.
// setSize reallocates: call it only while nobody adds or reads.
class SeriesStats
{
public:
    // The most samples a window holds; larger sizes are cut to it.
    static constexpr uint32_t maxLength = 1u << 20;

    // A window of n blocks of blockSize samples (a block size of 0 counts as 1), all 0.
    SeriesStats(uint32_t n, uint32_t blockSize);
    SeriesStats(const SeriesStats& other);
    SeriesStats& operator=(const SeriesStats&) = delete;
    virtual ~SeriesStats();

    // The window becomes n blocks, all 0. An empty window (n = 0) ignores samples and reads 0.
    void setSize(uint32_t n);
    // Overwrites the oldest sample; constant time unless the largest sample leaves the window.
    void add(double x);

    // 0 for an empty window, never below 0.
    double getAverage() const;
    // The largest sample in the window; samples not yet written count as 0.
    double getPeak() const;
    // The number of blocks.
    uint32_t getWindow() const { return length_ / blockSize_; }
    uint32_t getLength() const { return length_; }
    uint32_t getBlockSize() const { return blockSize_; }
    // The largest of 0 and the samples of block k, block 0 the oldest and getWindow() - 1 the newest;
    // indices outside wrap round the window.
    double getBlockPeak(int32_t k) const;

private:
    double valueAt(uint32_t index) const { return values_[index].load(std::memory_order_relaxed); }
    void rescan();

    std::unique_ptr<std::atomic<double>[]> values_;
    uint32_t length_ = 0;
    // The slot the next sample overwrites, which holds the oldest sample.
    std::atomic<uint32_t> writeIndex_{0};
    uint32_t blockSize_;
    std::atomic<double> peak_{0.0};
    // Samples still to come before the peak's sample leaves the window.
    int32_t countdown_ = 0;
    std::atomic<double> sum_{0.0};
};

static_assert(std::atomic<double>::is_always_lock_free, "the meters read doubles without locking");

} // namespace zevo
