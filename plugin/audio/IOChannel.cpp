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
        void* block = ::operator new(alignment + sizeof(T) * static_cast<std::size_t>(count),
                                     std::align_val_t(alignment), std::nothrow);
        return block ? new (block) Buffer : nullptr;
    }

    T* samples() { return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(this) + alignment); }
    void hold() { holders.fetch_add(1, std::memory_order_relaxed); }
    void letGo()
    {
        if (holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            this->~Buffer();
            ::operator delete(static_cast<void*>(this), std::align_val_t(alignment));
        }
    }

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
        length = size;
    }
    else if (count > 0)
        allocate(count);
}

template <class T>
IOChannel<T>::IOChannel(const IOChannel& parent, int32_t start, int32_t count)
    : SharedObject(parent), scale(parent.scale), offset(parent.offset)
{
    start = std::clamp(start, 0, parent.capacity);
    data = parent.data ? parent.data + start : nullptr;
    buffer = parent.buffer;
    if (buffer)
        buffer->hold();
    capacity = parent.capacity - start;
    size = std::min(count > 0 ? count : parent.size, capacity);
    length = std::min(parent.length, size);
}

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
    if (other.buffer != buffer)
    {
        releaseBuffer();
        buffer = other.buffer;
        if (buffer)
            buffer->hold();
        owned = false;
    }
    data = other.data;
    capacity = other.capacity;
    size = other.size;
    length = other.length;
    scale = other.scale;
    offset = other.offset;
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
    if (buffer)
        buffer->letGo();
    buffer = nullptr;
    owned = false;
}

template <class T>
void IOChannel<T>::allocate(int32_t n)
{
    releaseBuffer();
    const int64_t count = (int64_t(n) + 15) & ~int64_t(15);
    data = nullptr;
    capacity = size = length = 0;
    if (count <= 0 || count > INT32_MAX)
        return;
    buffer = Buffer::create(static_cast<int32_t>(count));
    if (!buffer)
        return;
    data = buffer->samples();
    owned = true;
    capacity = size = static_cast<int32_t>(count);
}

template <class T>
void IOChannel<T>::pointAt(T* samples, int32_t count)
{
    releaseBuffer();
    data = samples;
    capacity = size = samples ? std::max(count, 0) : 0;
    length = std::min(length, size);
}

template <class T>
void IOChannel<T>::setLength(int32_t n)
{
    length = std::clamp(n, 0, size);
}

template <class T>
void IOChannel<T>::setSize(int32_t n)
{
    size = std::clamp(n, 0, capacity);
    length = std::min(length, size);
}

template <class T>
void IOChannel<T>::copyFrom(const IOChannel& source)
{
    if (source.data == data)
        return;
    if (source.length > size)
    {
        if (source.length <= capacity)
            size = source.length;
        else
            allocate(source.length);
    }
    copySamples(source);
}

template <class T>
void IOChannel<T>::copySamples(const IOChannel& source)
{
    const int32_t n = std::min(source.length, size);
    if (n > 0 && source.data != data)
        std::memmove(data, source.data, sizeof(T) * static_cast<std::size_t>(n));
    length = std::max(n, 0);
}

template <class T>
void IOChannel<T>::mixFrom(const IOChannel& source, bool plainAdd)
{
    const int32_t n = std::min(source.size, size);
    T* out = data;
    const T* in = source.data;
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
            out[i] = out[i] + in[i] - out[i] * in[i];
            out[i + 1] = out[i + 1] + in[i + 1] - out[i + 1] * in[i + 1];
            out[i + 2] = out[i + 2] + in[i + 2] - out[i + 2] * in[i + 2];
            out[i + 3] = out[i + 3] + in[i + 3] - out[i + 3] * in[i + 3];
        }
        for (; i < n; ++i)
            out[i] = out[i] + in[i] - out[i] * in[i];
    }
    length = std::max(n, 0);
}

template <class T>
bool IOChannel<T>::appendFrom(const IOChannel& source)
{
    const int32_t count = std::max(std::min(size - length, source.length), 0);
    if (count > 0)
        std::memmove(data + length, source.data, sizeof(T) * static_cast<std::size_t>(count));
    length = std::min(length + count, size);
    return length < size;
}

template <class T>
void IOChannel<T>::shift(int32_t n)
{
    if (n == 0 || length == 0)
        return;
    const int32_t distance = static_cast<int32_t>(std::min<int64_t>(n < 0 ? -int64_t(n) : n, length));
    const int32_t kept = length - distance;
    if (n > 0)
    {
        std::memmove(data + distance, data, sizeof(T) * static_cast<std::size_t>(kept));
        std::fill(data, data + distance, T(0));
    }
    else
    {
        std::memmove(data, data + distance, sizeof(T) * static_cast<std::size_t>(kept));
        std::fill(data + kept, data + length, T(0));
    }
}

template class IOChannel<float>;

} // namespace zevo
