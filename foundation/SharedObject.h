#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace zevo
{

// A reference count that copies of an object share, so the data behind them is freed once.
//
// Two ways of holding, which must not be mixed on one object:
// - objects created with new are shared through addRef() and given up through release(); the last
//   release deletes the object;
// - value copies made with the copy constructor or assignment are given up by ordinary destruction;
//   the last one frees the counter.
// The count changes atomically, so shares may be taken and given up on any thread; the object's own
// fields are not guarded.
class SharedObject
{
public:
    SharedObject();
    SharedObject(const SharedObject& other);
    SharedObject& operator=(const SharedObject& other);
    virtual ~SharedObject();

    // Adds one share; returns the new count.
    virtual int32_t addRef();
    // Gives up one share; deletes this object when none is left. Returns the new count.
    virtual int32_t release();

    bool isShared() const;
    // True once this object freed the counter as its last holder.
    bool isLast() const { return last_; }
    int32_t getRefCount() const;

private:
    struct alignas(16) Counter
    {
        std::atomic<int32_t> value;
    };

    // Drops this object's share; frees the counter when it was the last one.
    void dropShare();

    Counter* count_ = nullptr;
    bool last_ = false;
    bool released_ = false;
};

// Holds one reference to a shared object. It adopts the reference it is given, without adding one,
// and releases it when it is reset or destroyed. Movable, not copyable.
template <class T>
class SharedObjectPtr
{
public:
    SharedObjectPtr() = default;
    explicit SharedObjectPtr(T* object) : object_(object) {}
    SharedObjectPtr(SharedObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    SharedObjectPtr& operator=(SharedObjectPtr&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    SharedObjectPtr(const SharedObjectPtr&) = delete;
    SharedObjectPtr& operator=(const SharedObjectPtr&) = delete;
    virtual ~SharedObjectPtr() { reset(); }

    // Releases the held object and takes over the new one without adding a reference.
    void reset(T* newObject = nullptr)
    {
        T* old = std::exchange(object_, newObject);
        if (old)
            old->release();
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

} // namespace zevo
