#pragma once

#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "platform/CCustomView.h"

#include <array>
#include <cstdint>

namespace zevo
{

class Parameter;
class PTProcess;
class Radio;

// The plug-in window of an instance as its host process sees it: the view the host shows, with the
// editor inside it. The editor layer supplies the view (PTProcess::setViewFactory); this is what the
// process asks of it.
//
// The process listens to the view's editor from the moment it creates the view; the view's destruction
// tells the process, which then stops listening and forgets the editor and the view before they go.
class HostView : public platform::CCustomView
{
public:
    // A colour as red, green, blue and alpha from 0 to 1.
    using Colour = std::array<float, 4>;

    explicit HostView(PTProcess& process);
    // Tells the process (when it still lives) that the view goes. A subclass deletes its editor after
    // this has run, so the process never sees it half gone.
    ~HostView() override;

    // The editor, a bus node; null when there is none.
    virtual Radio* getEditor() = 0;
    virtual Rect getEditorBounds() = 0;
    virtual void setEditorBounds(const Rect& bounds) = 0;
    // The host control id (parameter index + 1) of the control under the point; 0 for none.
    virtual int32_t getControlIdAt(const Point& point) = 0;
    // Colours every control bound to the parameter.
    virtual void highlightParameter(Parameter* parameter, const Colour& colour) = 0;

    PTProcess* getProcess() const { return process_; }
    // The process is going first: the view no longer tells it anything. A subclass lets its editor go
    // here too, while the plug-in it shows still lives.
    virtual void forgetProcess() { process_ = nullptr; }

protected:
    // Call from the subclass's destructor before the editor goes; the base destructor does it otherwise.
    void leaveProcess();

private:
    PTProcess* process_;
};

} // namespace zevo
