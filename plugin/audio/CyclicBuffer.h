#pragma once

#include "foundation/Allocator.h"

#include <cstdint>

namespace zevo
{

// A ring of samples: written at one end, read at the other. When more is written than it can hold,
// the oldest samples are overwritten. Nothing allocates after construction.
template <class T>
class CyclicBuffer : public virtual Allocator
{
public:
    // Owns capacity samples, cleared.
    explicit CyclicBuffer(int32_t capacity);
    // A ring over outside memory of capacity samples, which it never frees.
    CyclicBuffer(T* data, int32_t capacity);
    CyclicBuffer(const CyclicBuffer&) = delete;
    CyclicBuffer& operator=(const CyclicBuffer&) = delete;
    virtual ~CyclicBuffer();

    // Appends n samples (zeros without a source); of more than the capacity only the last ones stay.
    // Answers n.
    virtual int32_t write(const T* source, int32_t n);
    virtual int32_t writeZeros(int32_t n) { return write(nullptr, n); }
    // Takes out up to n of the oldest samples; answers how many.
    virtual int32_t read(T* destination, int32_t n);
    // Overwrites up to n of the oldest samples with value and takes them out; answers how many.
    virtual int32_t discard(int32_t n, T value);
    // Copies up to n of the oldest samples without taking them out; answers how many.
    virtual int32_t peek(T* destination, int32_t n) const;
    // Takes out n of the oldest samples (kept within 0 and the count).
    virtual void skip(int32_t n);
    // Adds the n source samples onto the last n written. Where fewer are held, the first of the source
    // samples go in front of the oldest, so the source always ends where the last write ended.
    // Answers n.
    virtual int32_t overlapAdd(const T* source, int32_t n);

    void clear();
    int32_t getCount() const { return count_; }
    int32_t getCapacity() const { return capacity_; }

private:
    // Copies n samples of the ring from start on, in at most two runs.
    void copyOut(int32_t start, T* destination, int32_t n) const;
    int32_t wrap(int64_t index) const;

    T* data_ = nullptr;
    bool owned_ = false;
    int32_t capacity_ = 0;
    int32_t writeIndex_ = 0;
    int32_t readIndex_ = 0;
    int32_t count_ = 0;
};

extern template class CyclicBuffer<float>;

} // namespace zevo
