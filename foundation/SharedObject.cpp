#include "foundation/SharedObject.h"

namespace zevo
{

SharedObject::SharedObject() : count_(new Counter{1}) {}

SharedObject::SharedObject(const SharedObject& other) : count_(other.count_), last_(other.last_)
{
    if (count_)
        count_->value.fetch_add(1);
}

SharedObject& SharedObject::operator=(const SharedObject& other)
{
    if (this == &other || count_ == other.count_)
        return *this;
    dropShare();
    if (other.count_)
        other.count_->value.fetch_add(1);
    count_ = other.count_;
    last_ = other.last_;
    released_ = false;
    return *this;
}

SharedObject::~SharedObject()
{
    dropShare();
}

int32_t SharedObject::addRef()
{
    return count_->value.fetch_add(1) + 1;
}

int32_t SharedObject::release()
{
    released_ = true;
    const int32_t remaining = count_->value.fetch_sub(1) - 1;
    if (remaining == 0)
        delete this;
    return remaining;
}

bool SharedObject::isShared() const
{
    return count_ && count_->value.load() > 1;
}

int32_t SharedObject::getRefCount() const
{
    return count_ ? count_->value.load() : 0;
}

// One atomic step decides who is last, so two holders giving up at once on two threads can neither
// both keep the counter nor both free it.
void SharedObject::dropShare()
{
    if (!count_)
        return;
    const int32_t before = count_->value.fetch_sub(1);
    if (before <= 1)
    {
        last_ = true;
        delete count_;
    }
    else
    {
        released_ = true;
    }
    count_ = nullptr;
}

} // namespace zevo
