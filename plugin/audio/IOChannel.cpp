/*
 * Manages sample storage that several channels can share through a counted buffer, and the
 * copying, mixing and shifting done on it. Channels built from another channel take a share of its
 * buffer, and releaseBuffer gives a share back whenever a channel is re-pointed, reallocated or
 * destroyed. The count is atomic, but the samples and a channel's own fields are not, so threads
 * using the same ones need their own ordering. The operations keep length within size and size
 * within capacity, and the copies rely on that for their bounds.
 */
#include "plugin/audio/IOChannel.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace zevo
{

// A block of samples with the count of channels that hold it, in one allocation: the header takes the
// first cache line, the samples start on the next one.
template <class T>
struct IOChannel<T>::Buffer
{
    static constexpr std::size_t alignment = 64;

    static Buffer* create(int32_t count)
    {
        // The nothrow form returns null on failure, which allocate turns into an empty channel
        // instead of an exception.
        void* block = ::operator new(alignment + sizeof(T) * static_cast<std::size_t>(count),
                                     std::align_val_t(alignment), std::nothrow);
        return block ? new (block) Buffer : nullptr;
    }

    T* samples() { return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(this) + alignment); }
    // Relaxed order is enough, since the caller reaches the buffer through a channel that already
    // holds a share.
    void hold() { holders.fetch_add(1, std::memory_order_relaxed); }
    void letGo()
    {
        // fetch_sub returns the count before the decrement, so 1 means the last holder.
        // Acquire-release order makes the other holders' writes complete before the memory is
        // freed.
        if (holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            // The object was built by placement new in raw memory, so it is destroyed by hand and
            // freed with the alignment it was allocated with.
            this->~Buffer();
            ::operator delete(static_cast<void*>(this), std::align_val_t(alignment));
        }
    }

    // Starts at 1 for the channel that creates it, which is why allocate doesn't call hold.
    std::atomic<int32_t> holders{1};
};

template <class T>
IOChannel<T>::IOChannel() = default;

template <class T>
IOChannel<T>::IOChannel(int32_t count, T* samples)
{
    if (samples)
    {
        pointAt(samples, count);
        length_ = size_;
    }
    else if (count > 0)
        allocate(count);
}

template <class T>
IOChannel<T>::IOChannel(const IOChannel& parent, int32_t start, int32_t count)
    : SharedObject(parent), scale_(parent.scale_), offset_(parent.offset_)
{
    // Clamping the start first keeps the remaining capacity from going negative. With a parent of
    // capacity 64 and size 32, start 48 and count 0 give capacity 16 and size 16.
    start = std::clamp(start, 0, parent.capacity_);
    data_ = parent.data_ ? parent.data_ + start : nullptr;
    buffer_ = parent.buffer_;
    if (buffer_)
        buffer_->hold();
    capacity_ = parent.capacity_ - start;
    size_ = std::min(count > 0 ? count : parent.size_, capacity_);
    length_ = std::min(parent.length_, size_);
}

// Start 0 and count 0 keep the other channel's whole capacity and its size; owned_ stays false, so
// the copy is a view.
template <class T>
IOChannel<T>::IOChannel(const IOChannel& other) : IOChannel(other, 0, 0)
{
}

template <class T>
IOChannel<T>& IOChannel<T>::operator=(const IOChannel& other)
{
    if (this == &other)
        return *this;
    SharedObject::operator=(other);
    // With the same buffer on both sides the share and owned_ stay as they are, so an owner
    // assigned from its own view remains the owner. Otherwise the old share can go first, because
    // the other channel holds its own share of the new buffer.
    if (other.buffer_ != buffer_)
    {
        releaseBuffer();
        buffer_ = other.buffer_;
        if (buffer_)
            buffer_->hold();
        owned_ = false;
    }
    data_ = other.data_;
    capacity_ = other.capacity_;
    size_ = other.size_;
    length_ = other.length_;
    scale_ = other.scale_;
    offset_ = other.offset_;
    return *this;
}

template <class T>
IOChannel<T>::~IOChannel()
{
    releaseBuffer();
}

template <class T>
void IOChannel<T>::releaseBuffer()
{
    if (buffer_)
        buffer_->letGo();
    buffer_ = nullptr;
    owned_ = false;
}

template <class T>
void IOChannel<T>::allocate(int32_t n)
{
    releaseBuffer();
    // Rounds up in 64 bits: 17 becomes 32, and 2147483640 becomes 2147483648, which the next test
    // rejects where 32-bit arithmetic would have overflowed.
    const int64_t count = (int64_t(n) + 15) & ~int64_t(15);
    data_ = nullptr;
    capacity_ = size_ = length_ = 0;
    if (count <= 0 || count > INT32_MAX)
        return;
    buffer_ = Buffer::create(static_cast<int32_t>(count));
    if (!buffer_)
        return;
    data_ = buffer_->samples();
    owned_ = true;
    capacity_ = size_ = static_cast<int32_t>(count);
}

template <class T>
void IOChannel<T>::pointAt(T* samples, int32_t count)
{
    // Gives up the share before taking the pointer, so samples must not lie in a buffer that this
    // channel is the last to hold.
    releaseBuffer();
    data_ = samples;
    capacity_ = size_ = samples ? std::max(count, 0) : 0;
    // A length set earlier survives, cut to the new size; it says nothing about how many of the
    // new samples are valid.
    length_ = std::min(length_, size_);
}

template <class T>
void IOChannel<T>::setLength(int32_t n)
{
    length_ = std::clamp(n, 0, size_);
}

template <class T>
void IOChannel<T>::setSize(int32_t n)
{
    size_ = std::clamp(n, 0, capacity_);
    length_ = std::min(length_, size_);
}

template <class T>
void IOChannel<T>::copyFrom(const IOChannel& source)
{
    if (source.data_ == data_)
        return;
    if (source.length_ > size_)
    {
        // Raising the size within the capacity keeps the current memory, so other views of it see
        // the copy. Reallocating detaches this channel from that memory and makes it an owner; if
        // that fails, the size is 0 and copySamples copies nothing.
        if (source.length_ <= capacity_)
            size_ = source.length_;
        else
            allocate(source.length_);
    }
    copySamples(source);
}

template <class T>
void IOChannel<T>::copySamples(const IOChannel& source)
{
    const int32_t n = std::min(source.length_, size_);
    // memmove, because two views of one buffer may overlap at different starts.
    if (n > 0 && source.data_ != data_)
        std::memmove(data_, source.data_, sizeof(T) * static_cast<std::size_t>(n));
    length_ = std::max(n, 0);
}

template <class T>
void IOChannel<T>::mixFrom(const IOChannel& source, bool plainAdd)
{
    // Goes by the sizes, not the lengths, so samples past either valid length take part and must
    // hold meaningful values.
    const int32_t n = std::min(source.size_, size_);
    T* out = data_;
    const T* in = source.data_;
    int32_t i = 0;
    if (plainAdd)
    {
        for (; i + 4 <= n; i += 4)
        {
            out[i] += in[i];
            out[i + 1] += in[i + 1];
            out[i + 2] += in[i + 2];
            out[i + 3] += in[i + 3];
        }
        for (; i < n; ++i)
            out[i] += in[i];
    }
    else
    {
        for (; i + 4 <= n; i += 4)
        {
            // The soft sum of 0.5 and 0.5 is 0.75, and two inputs within 0 to 1 stay in that
            // range.
            out[i] = out[i] + in[i] - out[i] * in[i];
            out[i + 1] = out[i + 1] + in[i + 1] - out[i + 1] * in[i + 1];
            out[i + 2] = out[i + 2] + in[i + 2] - out[i + 2] * in[i + 2];
            out[i + 3] = out[i + 3] + in[i + 3] - out[i + 3] * in[i + 3];
        }
        for (; i < n; ++i)
            out[i] = out[i] + in[i] - out[i] * in[i];
    }
    length_ = std::max(n, 0);
}

template <class T>
bool IOChannel<T>::appendFrom(const IOChannel& source)
{
    // With size 8, length 6 and a source of 4 samples, 2 are copied, the rest are dropped and the
    // result is false.
    const int32_t count = std::max(std::min(size_ - length_, source.length_), 0);
    if (count > 0)
        std::memmove(data_ + length_, source.data_, sizeof(T) * static_cast<std::size_t>(count));
    length_ = std::min(length_ + count, size_);
    return length_ < size_;
}

template <class T>
void IOChannel<T>::shift(int32_t n)
{
    if (n == 0 || length_ == 0)
        return;
    // Negated in 64 bits because -INT32_MIN doesn't fit an int32_t. A distance capped at the
    // length clears all the valid samples.
    const int32_t distance = static_cast<int32_t>(std::min<int64_t>(n < 0 ? -int64_t(n) : n, length_));
    const int32_t kept = length_ - distance;
    if (n > 0)
    {
        // The move must come before the fill, which overwrites the vacated places. Five samples a
        // b c d e shifted by 2 become 0 0 a b c, and the length stays 5.
        std::memmove(data_ + distance, data_, sizeof(T) * static_cast<std::size_t>(kept));
        std::fill(data_, data_ + distance, T(0));
    }
    else
    {
        std::memmove(data_, data_ + distance, sizeof(T) * static_cast<std::size_t>(kept));
        std::fill(data_ + kept, data_ + length_, T(0));
    }
}

// The member bodies are visible only here, so another sample type needs its own instantiation
// line.
template class IOChannel<float>;

} // namespace zevo
