#pragma once

#include "foundation/SharedObject.h"

#include <cstdint>

namespace zevo
{

// One channel of samples: empty, a view on samples it does not own, or the owner of a buffer it
// allocated. Copying a channel makes a view; it never copies samples.
//
// An allocated buffer lives as long as its last holder: the owner and every view made of it share the
// buffer, so a view never dangles when its owner goes first, and the last one to let go frees it. A
// view on outside memory (a host buffer) holds nothing; its memory is the caller's to keep alive.
//
// Invariants: 0 <= length <= size <= capacity, and the capacity samples from data are addressable
// (capacity 0 when data is null). Only allocate() and the growth inside copyFrom() allocate; the last
// holder's destruction, reallocation or re-pointing frees. Neither belongs on the audio thread.
template <class T>
class IOChannel : public SharedObject
{
public:
    // Empty: no samples, size 0.
    IOChannel();
    // With data: a view on length outside samples. Without data: an owner of length samples
    // (allocated, length 0), or an empty channel when length <= 0.
    IOChannel(int32_t length, T* data);
    // A view on the parent's samples from offset on, count samples long (the parent's size when
    // count <= 0), kept within what the parent points at.
    IOChannel(const IOChannel& parent, int32_t offset, int32_t count);
    IOChannel(const IOChannel& other);
    // Becomes a view on the other channel's samples.
    IOChannel& operator=(const IOChannel& other);
    ~IOChannel() override;

    // Gives up the current samples and allocates n taken up to a multiple of 16 (not cleared);
    // capacity = size = that count, length 0. A count <= 0 leaves the channel empty.
    void allocate(int32_t n);
    // Makes this channel a view on outside memory of length samples (size and capacity = length).
    void pointAt(T* samples, int32_t count);

    // Copies the source's valid samples, growing the size (reallocating when the capacity is too
    // small) to hold them all. Nothing when both share the same data.
    void copyFrom(const IOChannel& source);
    // Copies min(source length, size) samples and sets the length to that; never grows, so it is the
    // copy for the audio path.
    void copySamples(const IOChannel& source);
    // Adds the first min(sizes) source samples (plainAdd) or soft-sums them (a + b - a * b);
    // the length becomes that count.
    void mixFrom(const IOChannel& source, bool plainAdd);
    // Appends as many source samples as fit behind the valid ones; true while room is left.
    bool appendFrom(const IOChannel& source);
    // Moves the valid samples n places toward the end (n > 0) or the start (n < 0), filling the
    // vacated places with 0.
    void shift(int32_t n);

    T* getData() const { return data_; }
    bool isOwner() const { return owned_; }
    int32_t getCapacity() const { return capacity_; }
    int32_t getSize() const { return size_; }
    int32_t getLength() const { return length_; }
    // Clamped to [0, size].
    void setLength(int32_t n);
    // Sets the size, kept within the capacity; the length follows when it would exceed it.
    void setSize(int32_t n);

    // Two values that travel with views, copies and assignment; the audio path reads neither.
    float getScale() const { return scale_; }
    float getOffset() const { return offset_; }
    void setScale(float value) { scale_ = value; }
    void setOffset(float value) { offset_ = value; }

private:
    struct Buffer;

    void releaseBuffer();

    T* data_ = nullptr;
    Buffer* buffer_ = nullptr; // the allocated buffer this channel holds a share of
    bool owned_ = false;
    int32_t capacity_ = 0;
    int32_t size_ = 0;
    int32_t length_ = 0;
    float scale_ = 1.0f;
    float offset_ = 0.0f;
};

extern template class IOChannel<float>;

} // namespace zevo
