/*
 * Keeps a ring of samples whose sum and peak are updated as each sample arrives, so the average
 * and the peak read in constant time. An add overwrites the oldest slot, corrects the sum by the
 * difference and counts down the peak's life; when that runs out, a full scan rebuilds both.
 */
#include "controls/SeriesStats.h"

#include <algorithm>

namespace zevo
{

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
}

SeriesStats::SeriesStats(uint32_t n, uint32_t blockSize) : blockSize_(std::max(blockSize, 1u))
{
    setSize(n);
}

SeriesStats::SeriesStats(const SeriesStats& other)
    : values_(other.length_ ? std::make_unique<std::atomic<double>[]>(other.length_) : nullptr),
      length_(other.length_), writeIndex_(other.writeIndex_.load(relaxed)), blockSize_(other.blockSize_),
      peak_(other.peak_.load(relaxed)), countdown_(other.countdown_), sum_(other.sum_.load(relaxed))
{
    for (uint32_t i = 0; i < length_; ++i)
        values_[i].store(other.valueAt(i), relaxed);
}

SeriesStats::~SeriesStats() = default;

void SeriesStats::setSize(uint32_t n)
{
    // The product is taken in 64 bits so it cannot wrap. With 3 blocks of 400000, 1200000 is cut
    // to 800000, two whole blocks; a block larger than maxLength leaves the window empty.
    const uint64_t wanted = uint64_t(n) * blockSize_;
    // Whole blocks only, so getWindow() times the block size is the length.
    length_ = uint32_t(std::min<uint64_t>(wanted, maxLength / blockSize_ * blockSize_));
    values_ = length_ ? std::make_unique<std::atomic<double>[]>(length_) : nullptr;
    for (uint32_t i = 0; i < length_; ++i)
        values_[i].store(0.0, relaxed);
    peak_.store(0.0, relaxed);
    sum_.store(0.0, relaxed);
    writeIndex_.store(0, relaxed);
    countdown_ = int32_t(length_);
}

void SeriesStats::add(double x)
{
    if (length_ == 0)
        return;
    const uint32_t i = writeIndex_.load(relaxed) % length_;
    // The outgoing sample must be read before its slot is overwritten below.
    const double sum = sum_.load(relaxed) - valueAt(i) + x;
    values_[i].store(x, relaxed);
    writeIndex_.store((i + 1) % length_, relaxed);
    sum_.store(sum, relaxed);
    // An equal sample renews the countdown. At length 4 a peak sets 4 and this same add makes it
    // 3; three adds later it is 0 and scanning starts.
    if (x >= peak_.load(relaxed))
    {
        peak_.store(x, relaxed);
        countdown_ = int32_t(length_);
    }
    if (--countdown_ > 0)
        return;
    // The peak's sample has left: until a sample at least as large arrives, every add scans again.
    rescan();
}

void SeriesStats::rescan()
{
    double peak = valueAt(0);
    double sum = 0.0;
    for (uint32_t i = 0; i < length_; ++i)
    {
        peak = std::max(peak, valueAt(i));
        sum += valueAt(i);
    }
    peak_.store(peak, relaxed);
    // The scan also takes the rounding the running sum gathered.
    sum_.store(sum, relaxed);
}

double SeriesStats::getAverage() const
{
    if (length_ == 0)
        return 0.0;
    return std::max(0.0, sum_.load(relaxed) / double(length_));
}

double SeriesStats::getPeak() const
{
    return peak_.load(relaxed);
}

double SeriesStats::getBlockPeak(int32_t k) const
{
    if (length_ == 0)
        return 0.0;
    const int64_t length = length_;
    // At length 12, block size 4 and write index 5, block -2 gives -3, which the next step turns
    // into slot 9, the start of block 1.
    int64_t index = (int64_t(blockSize_) * k + writeIndex_.load(relaxed)) % length;
    if (index < 0)
        index += length;
    double peak = 0.0;
    for (uint32_t j = 0; j < blockSize_; ++j)
        peak = std::max(peak, valueAt(uint32_t((index + j) % length)));
    return peak;
}

} // namespace zevo
