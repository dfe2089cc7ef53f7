/*
 * Takes the platform's drag calls for one window and passes them to the editor as messages.
 * dragEnter wraps the offered data in a container, dragOver asks the editor whether it would
 * accept a drop at the current point, and dragLeave or drop ends the drag. A drop walks the
 * container's data, sending file names on directly and reading text as a dictionary that may
 * describe samples. The container, the data pointer and the drag point are the state of the drag,
 * so dragEnter has to come before the others.
 */
#include "editor/DragDropTarget.h"

#include "documents/Dictionary.h"
#include "documents/SampleCache.h"
#include "editor/Window.h"
#include "foundation/Logger.h"
#include "foundation/Message.h"
#include "plugin/audio/SampleRegion.h"
#include "sampler/SampleStore.h"

namespace zevo
{

namespace
{

// The region a dropped sample plays without a zone saying otherwise.
constexpr int32_t droppedRegionEnd = 10000;

// The text is the only argument passed, so the format must hold exactly one %s.
void logDropped(const char* format, const std::string& text)
{
    if (Logger* logger = getLogger())
        logger->log(0, format, text.c_str());
}

// The "value" of the child element key, whatever the document's form.
std::string valueOf(const Dictionary& element, const std::string& key)
{
    const Dictionary::View entry = element.getElement(key);
    return entry ? entry->getAttribute("value") : std::string();
}

// A missing element leaves out as it was, so callers set their default beforehand.
bool integerOf(const Dictionary& element, const std::string& key, int32_t& out)
{
    const Dictionary::View entry = element.getElement(key);
    return entry && Dictionary::fromText(entry->getAttribute("value"), out);
}

} // namespace

DragDropHandler::DragDropHandler(Radio* editor) : Radio(editor), editor_(editor) {}

DragDropHandler::~DragDropHandler()
{
    cutConnections();
}

// False without an editor, else the editor's own answer, which dragOver uses to accept or refuse.
bool DragDropHandler::send(Message& message)
{
    return editor_ && editor_->receive(message);
}

// True whatever the editor answers. The message carries a bare pointer into the local copy, so a
// receiver that wants the name later must copy it during delivery.
bool DragDropHandler::handleFile(const std::string& path, const Point& point)
{
    // The copy lives while the message is delivered.
    std::string copy = path;
    WindowMessage message(this, WindowMessage::idHostDrop, nullptr, point, MessageValue::fromPointer(copy.data()));
    send(message);
    return true;
}

// One text can cause two drop messages, one for "samples" and one for "vst-xml". The result is
// false only when the text parses but has no "vst-xml", even if a sample was sent; text that does
// not parse gives true.
bool DragDropHandler::handleText(const std::string& text, const Point& point)
{
    Dictionary document;
    if (!document.parse(text))
        return true;
    logDropped("dropped dictionary %s", text);

    const Dictionary::View samples = document.getElement("samples");
    const Dictionary::View sample = samples ? samples->getElement("sample") : nullptr;
    if (SampleCache* cache = sampleCache(); sample && cache)
    {
        const std::string id = cache->importSample(*sample);
        logDropped("dropped sample %s", id);
        const SampleStore* store = sampleStore();
        const std::string path = store ? store->getSampleFile(id).path() : std::string();
        // Starts with the range 0 to 10000, which stands unless the document has a "zone" whose
        // region replaces both ends.
        WindowMessage::DropRecord record(path, 0, droppedRegionEnd);
        if (const Dictionary::View zone = document.getElement("zone"))
        {
            SampleRegion region;
            region.load(*zone);
            record.start = region.start;
            record.end = region.end;
        }
        WindowMessage message(this, WindowMessage::idDrop, nullptr, point, record);
        send(message);
    }

    const Dictionary::View vst = document.getElement("vst-xml");
    if (!vst)
        return false;
    const Dictionary::View region = vst->getElement("region");
    if (!region)
        return true;
    const Dictionary::View segment = region->getElement("segment");
    // A segment inside the region takes precedence; the region's own values serve only when it has
    // none.
    const Dictionary& from = segment ? *segment : *region;
    WindowMessage::DropRecord record(valueOf(from, "filename"), 0, 0);
    integerOf(from, "start", record.start);
    // An explicit end wins over a length. Start 100 and length 50 without an end give 150; with
    // neither, the end equals the start.
    if (!integerOf(from, "end", record.end))
    {
        int32_t length = 0;
        integerOf(from, "length", length);
        // Added in 64 bits because overflow of a signed 32-bit sum is undefined.
        record.end = static_cast<int32_t>(static_cast<int64_t>(record.start) + length);
    }
    WindowMessage message(this, WindowMessage::idDrop, nullptr, point, record);
    send(message);
    return true;
}

File DragDropHandler::getFile(int32_t index) const
{
    return container_ ? container_->getFile(index) : File();
}

std::string DragDropHandler::getText() const
{
    return container_ ? container_->getText() : std::string();
}

// Asks the data object afresh, text before files, in the same order as the container, so both
// agree on the kind when a source offers both.
int32_t DragDropHandler::getDataKind() const
{
    if (!container_ || !data_)
        return dataNone;
    if (data_->text())
        return dataText;
    return data_->files() ? dataFiles : dataNone;
}

DragDropTarget::DragDropTarget(Radio* editor) : DragDropHandler(editor) {}

// The platform was given this object's address, so the registration is withdrawn before the object
// goes. The window must still exist at this point.
DragDropTarget::~DragDropTarget()
{
    revokeWindow(window_);
}

// window_ changes only once the platform has accepted the registration.
bool DragDropTarget::registerWindow(Window* window)
{
    if (!window || !window->getNative() || !platform::registerDropTarget(window->getNative(), this))
        return false;
    window_ = window;
    return true;
}

// True when nothing is registered. window_ is cleared before the platform is asked, so a failed
// call is not repeated by the destructor.
bool DragDropTarget::revokeWindow(Window* window)
{
    if (!window_)
        return true;
    window_ = nullptr;
    return window && window->getNative() && platform::revokeDropTarget(window->getNative());
}

// Screen point (500, 300) over a client area starting at (420, 250) becomes (80, 50). Without a
// window the point stays in screen coordinates.
void DragDropTarget::setDragPoint(platform::NativePoint screen)
{
    const Point onScreen(screen.x, screen.y);
    dragPoint_ = window_ ? onScreen - window_->getClientRectOnScreen().topLeft() : onScreen;
}

// Uses the stored point, so setDragPoint comes first; dragLeave gets no position and reports the
// last one.
bool DragDropTarget::sendDragMessage(int32_t id, int32_t argument)
{
    WindowMessage message(this, id, getEditorRadio(), dragPoint_, MessageValue::fromWords(argument, 0));
    return send(message);
}

void DragDropTarget::endDrag()
{
    container_.reset();
    data_ = nullptr;
}

int32_t DragDropTarget::dragEnter(const platform::DragData* data, int32_t, platform::NativePoint screen,
                                  int32_t& effect)
{
    if (!data)
    {
        effect = effectNone;
        return resultOk;
    }
    data_ = data;
    container_ = SharedObjectPtr<DragDropContainer>(new DragDropContainer(data));
    // Copy and move are offered at once, whatever the editor answers to the first message;
    // dragOver decides from then on.
    effect = effectCopy | effectMove;
    setDragPoint(screen);
    sendDragMessage(WindowMessage::idDragOver, 5);
    return resultOk;
}

int32_t DragDropTarget::dragOver(int32_t, platform::NativePoint screen, int32_t& effect)
{
    setDragPoint(screen);
    // Without a container the editor is not asked and the drag is refused.
    if (container_ && sendDragMessage(WindowMessage::idDragOver, 0))
    {
        sendDragMessage(WindowMessage::idDragAccepted, 5);
        effect = effectCopy | effectMove;
        return resultOk;
    }
    effect = effectNone;
    return resultUnexpected;
}

// After a drop the container is gone, so a later leave sends no second message.
int32_t DragDropTarget::dragLeave()
{
    if (container_)
    {
        sendDragMessage(WindowMessage::idDragLeft, 0);
        endDrag();
    }
    return resultOk;
}

// Reads the container made in dragEnter, not the data passed here.
int32_t DragDropTarget::drop(const platform::DragData*, int32_t, platform::NativePoint screen, int32_t&)
{
    setDragPoint(screen);
    if (DragDropContainer* container = container_.get())
    {
        // The container stays the drag's while its data is handed over, so getFile still reads it.
        size_t size = 0;
        int32_t kind = DragDropContainer::kindNone;
        // Only null ends the loop. A file name that is too long comes back non-null with kindNone,
        // so neither branch takes it and the files after it are still read.
        for (const char* datum = container->next(size, kind); datum; datum = container->next(size, kind))
        {
            if (kind == DragDropContainer::kindText)
                handleText(std::string(datum, size), dragPoint_);
            else if (kind == DragDropContainer::kindFiles)
                handleFile(std::string(datum, size), dragPoint_);
        }
        endDrag();
    }
    sendDragMessage(WindowMessage::idDragLeft, 0);
    return resultOk;
}

} // namespace zevo
