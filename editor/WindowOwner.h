#pragma once

namespace zevo
{

class Radio;
class Rect;

// What a native window asks of its owner (the editor): a Radio to hand the window's messages to (the
// messages name it as their editor), a place for the rectangles that need painting, and its idle,
// which the window's timer runs.
class WindowOwner
{
public:
    virtual Radio* getWindowListener() = 0;
    virtual void addDirtyRect(const Rect& rect) = 0;
    virtual void idle() = 0;

protected:
    ~WindowOwner() = default;
};

} // namespace zevo
