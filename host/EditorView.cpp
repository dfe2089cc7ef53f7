/*
 * Runs a plug-in's editor in two ways: live in a window with looped audio, or unseen for a
 * picture. Both make the view first, because its size decides whether there is an editor at all,
 * then attach it to a port, call the view's and the process's idle in turn, and detach the view
 * before destroying it. The live loop also watches a flag that the signal handler sets, while the
 * snapshot runs a fixed number of idle rounds and copies the pixels out.
 */
#include "host/EditorView.h"

#include "host/EditorWindow.h"
#include "host/HostError.h"
#include "host/HostInstance.h"
#include "host/LoopedRender.h"
#include "platform/Image.h"
#include "platform/PngEncode.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>

#include <signal.h>

namespace Vantrel::Host
{

using namespace zevo::platform;

namespace
{

std::atomic<bool> interrupted{false};

// A signal can arrive in the middle of other code, so the handler only stores a flag and leaves
// the work to the loop.
void interrupt(int)
{
    interrupted.store(true);
}

// SIGINT and SIGTERM end the GUI loop rather than the process while it runs.
class Interruption
{
public:
    Interruption()
    {
        // Clears what an earlier session left, and does so before the handlers are in place, so
        // that a signal caught by them is not wiped out.
        interrupted.store(false);
        struct sigaction action = {};
        action.sa_handler = &interrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previousInterrupt_);
        sigaction(SIGTERM, &action, &previousTerminate_);
    }
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;
    ~Interruption()
    {
        // Puts back the actions found at construction, so a later Ctrl-C acts as it did before the
        // editor opened.
        sigaction(SIGINT, &previousInterrupt_, nullptr);
        sigaction(SIGTERM, &previousTerminate_, nullptr);
    }

private:
    struct sigaction previousInterrupt_ = {};
    struct sigaction previousTerminate_ = {};
};

// The view the process makes, which the host owns; HostError when there is none or it is empty.
std::unique_ptr<HostedView> makeView(HostedProcess& process, ViewRect& size)
{
    std::unique_ptr<HostedView> view(process.createView());
    process.getViewSize(size);
    if (!view || size.right <= size.left || size.bottom <= size.top)
        throw HostError("the plug-in shows no editor");
    return view;
}

} // namespace

void showEditor(HostInstance& instance, const AudioData& input, const std::string& title, int32_t blockSize,
                std::ostream& out)
{
    HostedProcess& process = instance.getProcess();
    HostedRealTime* realTime = process.asRealTime();
    if (!realTime)
        throw HostError(instance.getType().getName() + " has no real-time process");
    ViewRect size;
    std::unique_ptr<HostedView> view = makeView(process, size);
    const int32_t width = size.right - size.left;
    const int32_t height = size.bottom - size.top;
    EditorWindow window(title, width, height);
    // Locals go in reverse order of declaration: at a normal end the signal actions are restored
    // first, then the audio goes, then the window, all after the view has been reset below.
    const LoopedRender audio(*realTime, input, instance.getOutputChannels(), blockSize);
    const Interruption interruption;
    view->setPort(&window.getPort());
    out << "editor window 0x" << std::hex << window.getId() << std::dec << " (" << width << " x " << height
        << "), close it or press Ctrl-C to end" << std::endl;
    // The pump waits at most 10 ms, so without events the idle calls come up to about 100 times a
    // second; an event brings the next round sooner.
    while (!interrupted.load() && window.pump(0.01))
    {
        view->idle(0);
        process.idle(0);
    }
    // The view's windows are children of the host's: they go first.
    view->setPort(nullptr);
    view.reset();
    out << "editor closed" << (interrupted.load() ? " (interrupted)" : "") << std::endl;
}

std::vector<uint8_t> snapshotEditor(HostInstance& instance, int32_t idleTicks)
{
    HostedProcess& process = instance.getProcess();
    ViewRect size;
    std::unique_ptr<HostedView> view = makeView(process, size);
    ViewPort port; // no window: the view draws into memory
    view->setPort(&port);
    // The rounds follow each other without a pause; a count of 0 or less captures the view as
    // first attached.
    for (int32_t tick = 0; tick < idleTicks; ++tick)
    {
        view->idle(0);
        process.idle(0);
    }
    ViewImage pixels;
    // The pixels are taken while the view is still attached, and its answer is judged only after
    // the view is gone.
    const int32_t answer = view->capture(pixels);
    view->setPort(nullptr);
    view.reset();
    std::unique_ptr<Image> image = answer == noError ? Image::create(pixels.width, pixels.height, Image::Format::Opaque) : nullptr;
    if (!image)
        throw HostError("the plug-in's editor gives no picture");
    image->beginAccess();
    // Copied row by row, since the image gives its own address for each row while the captured
    // pixels are packed at 4 bytes each: at a width of 300, row 2 starts at byte 2400. Widening to
    // size_t before multiplying keeps large pictures from overflowing 32 bits.
    for (int32_t y = 0; y < pixels.height; ++y)
        std::memcpy(image->row(y), pixels.pixels.data() + size_t(y) * size_t(pixels.width) * 4, size_t(pixels.width) * 4);
    image->endAccess();
    std::vector<uint8_t> png = encodePng(*image);
    if (png.empty())
        throw HostError("the editor's picture cannot be encoded");
    return png;
}

} // namespace Vantrel::Host
