/*
 * Keeps the newest samples in a fixed array, with a write index, a read index and a count between
 * them. The count tells a full ring from an empty one, as both have equal indexes. Writing moves
 * the write index, taking out moves the read index through skip, and overlapAdd changes samples
 * behind the write index without moving it.
 */
#include "plugin/audio/CyclicBuffer.h"

#include <algorithm>
#include <new>

namespace zevo
{

template <class T>
CyclicBuffer<T>::CyclicBuffer(int32_t capacity)
{
    if (capacity <= 0)
        return;
    data_ = new (std::nothrow) T[static_cast<size_t>(capacity)]();
    // Without memory the capacity stays 0, and the ring then holds nothing instead of failing.
    if (!data_)
        return;
    owned_ = true;
    capacity_ = capacity;
}

template <class T>
CyclicBuffer<T>::CyclicBuffer(T* data, int32_t capacity)
    : data_(data), capacity_(data ? std::max(capacity, 0) : 0)
{
}

template <class T>
CyclicBuffer<T>::~CyclicBuffer()
{
    if (owned_)
        delete[] data_;
}

template <class T>
int32_t CyclicBuffer<T>::wrap(int64_t index) const
{
    // The remainder of a negative index is negative: with capacity 8, -3 becomes 5. The capacity
    // must not be 0 here.
    const int64_t r = index % capacity_;
    return static_cast<int32_t>(r < 0 ? r + capacity_ : r);
}

template <class T>
void CyclicBuffer<T>::clear()
{
    writeIndex_ = readIndex_ = count_ = 0;
}

template <class T>
int32_t CyclicBuffer<T>::write(const T* source, int32_t n)
{
    if (n <= 0 || capacity_ == 0)
        return std::max(n, 0);
    // Of more than the ring holds, only the last capacity samples can stay.
    const int32_t skipped = std::max(n - capacity_, 0);
    const int32_t kept = n - skipped;
    if (source)
        source += skipped;
    // Moves past the slots the dropped samples would have filled, so the indexes end as if all n
    // had been written.
    writeIndex_ = wrap(int64_t(writeIndex_) + skipped);
    const int32_t first = std::min(kept, capacity_ - writeIndex_);
    if (source)
    {
        std::copy(source, source + first, data_ + writeIndex_);
        std::copy(source + first, source + kept, data_);
    }
    else
    {
        std::fill(data_ + writeIndex_, data_ + writeIndex_ + first, T());
        std::fill(data_, data_ + (kept - first), T());
    }
    writeIndex_ = wrap(int64_t(writeIndex_) + kept);
    count_ = static_cast<int32_t>(std::min<int64_t>(int64_t(count_) + n, capacity_));
    // In a full ring the next slot to write holds the oldest sample, so reading starts there.
    if (count_ == capacity_)
        readIndex_ = writeIndex_;
    return n;
}

template <class T>
void CyclicBuffer<T>::copyOut(int32_t start, T* destination, int32_t n) const
{
    const int32_t first = std::min(n, capacity_ - start);
    std::copy(data_ + start, data_ + start + first, destination);
    std::copy(data_, data_ + (n - first), destination + first);
}

template <class T>
int32_t CyclicBuffer<T>::peek(T* destination, int32_t n) const
{
    const int32_t m = std::clamp(n, 0, count_);
    if (destination && m > 0)
        copyOut(readIndex_, destination, m);
    return m;
}

template <class T>
int32_t CyclicBuffer<T>::read(T* destination, int32_t n)
{
    const int32_t m = peek(destination, n);
    skip(m);
    return m;
}

template <class T>
int32_t CyclicBuffer<T>::discard(int32_t n, T value)
{
    const int32_t m = std::clamp(n, 0, count_);
    for (int32_t i = 0; i < m; ++i)
        data_[wrap(int64_t(readIndex_) + i)] = value;
    skip(m);
    return m;
}

template <class T>
void CyclicBuffer<T>::skip(int32_t n)
{
    const int32_t m = std::clamp(n, 0, count_);
    if (m == 0)
        return;
    readIndex_ = wrap(int64_t(readIndex_) + m);
    count_ -= m;
}

template <class T>
int32_t CyclicBuffer<T>::overlapAdd(const T* source, int32_t n)
{
    const int32_t requested = std::max(n, 0);
    if (n <= 0 || capacity_ == 0 || !source)
        return requested;
    if (n > capacity_)
    {
        source += n - capacity_;
        n = capacity_;
    }
    const int32_t start = wrap(int64_t(writeIndex_) - n);
    // The first placed samples have nothing beneath them and are stored; the rest are added. With
    // capacity 8, write index 2, 3 samples held and 5 given, slots 5 and 6 are stored and 7, 0 and
    // 1 summed, leaving 5 held from slot 5.
    const int32_t placed = n - std::min(count_, n);
    for (int32_t i = 0; i < n; ++i)
    {
        T& sample = data_[wrap(int64_t(start) + i)];
        sample = i < placed ? source[i] : sample + source[i];
    }
    if (placed > 0)
    {
        readIndex_ = start;
        count_ = n;
    }
    return requested;
}

template class CyclicBuffer<float>;

} // namespace zevo
