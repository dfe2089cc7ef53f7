#include "foundation/SharedObject.h"

namespace zevo
{

SharedObject::SharedObject() : count(new Counter{1}) {}

SharedObject::SharedObject(const SharedObject& other) : count(other.count), last(other.last)
{
    if (count)
        count->value.fetch_add(1);
}

SharedObject& SharedObject::operator=(const SharedObject& other)
{
    if (this == &other || count == other.count)
        return *this;
    dropShare();
    if (other.count)
        other.count->value.fetch_add(1);
    count = other.count;
    last = other.last;
    released = false;
    return *this;
}

SharedObject::~SharedObject()
{
    dropShare();
}

int32_t SharedObject::addRef()
{
    return count->value.fetch_add(1) + 1;
}

int32_t SharedObject::release()
{
    released = true;
    const int32_t remaining = count->value.fetch_sub(1) - 1;
    if (remaining == 0)
        delete this;
    return remaining;
}

bool SharedObject::isShared() const
{
    return count && count->value.load() > 1;
}

int32_t SharedObject::getRefCount() const
{
    return count ? count->value.load() : 0;
}

// One atomic step decides who is last, so two holders giving up at once on two threads can neither
// both keep the counter nor both free it.
void SharedObject::dropShare()
{
    if (!count)
        return;
    const int32_t before = count->value.fetch_sub(1);
    if (before <= 1)
    {
        last = true;
        delete count;
    }
    else
    {
        released = true;
    }
    count = nullptr;
}

} // namespace zevo
