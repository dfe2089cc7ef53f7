/*
 * Joins one plug-in to the host: library calls arrive as methods and turn into calls or messages
 * on the plug-in, while messages from the editor and the plug-in come back through receive.
 * connect builds the parts in stages, and disconnectPlugin takes them down on destruction or after
 * a failed connection. A host control id is the plug-in's parameter index plus one throughout.
 * Edits, host control changes, program changes and loaded chunks raise one shared counter that the
 * host can read. The state travels as a Dictionary's text inside a StateChunk. The view is a plain
 * pointer, so createView, viewDestroyed and the destructor must keep it and its editor in step.
 */
#include "plugin/host/PTProcess.h"

#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "documents/ParameterBinding.h"
#include "foundation/Logger.h"
#include "foundation/Message.h"
#include "foundation/Mission.h"
#include "foundation/System.h"
#include "platform/PlugInLibrary.h"
#include "plugin/Plugin.h"
#include "plugin/PluginInfo.h"
#include "plugin/host/HostControlFollower.h"
#include "plugin/host/HostView.h"
#include "plugin/host/RTASParameter.h"
#include "plugin/host/StateChunk.h"

#include <exception>

namespace zevo
{

using namespace platform;

namespace
{

// Shared by all processes, so one setViewFactory call serves every instance; while it is null,
// createView gives no view.
PTProcess::ViewFactory viewFactory = nullptr;

// The highlight colours by the host's colour index; the "none" colour outside them.
constexpr HostView::Colour noColour = {-1.0f / 255.0f, -1.0f / 255.0f, -1.0f / 255.0f, 1.0f};
constexpr HostView::Colour red = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr HostView::Colour green = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr HostView::Colour yellow = {1.0f, 1.0f, 0.0f, 1.0f};

// Any format other than mono counts as stereo.
int32_t pinKind(EPlugIn_StemFormat stem)
{
    return stem == stemFormatMono ? IOPin::mono : IOPin::stereo;
}

void logCaught(const char* what)
{
    if (Logger* logger = getLogger())
        logger->log(3, "caught exception: %s", what);
}

} // namespace

void PTProcess::setViewFactory(ViewFactory factory)
{
    viewFactory = factory;
}

PTProcess::PTProcess()
{
    const PluginInfo* info = getPluginInfo();
    // Without a description the codes are 0 and the chunk name stays empty, but the chunk and the
    // spec are still registered.
    const uint32_t maker = info ? info->getMakerCode() : 0;
    const uint32_t product = info ? info->getPluginCode() : 0;
    // A maker "M" with a plug-in "P" gives "M P State". It must be set before registerChunk uses
    // it; getChunkName and getChunk later write the same name.
    if (info)
        chunkName_ = info->getMakerName() + " " + info->getPluginName() + " State";
    registerChunk(chunkType, chunkName_, chunkRegistration);
    plugInSpec_ = PlugInLibrary::instance().createPlugInSpec(maker, product, product);
}

PTProcess::~PTProcess()
{
    // The host may keep the view longer than this object lives, so the view has to drop its link
    // before anything else goes.
    if (view_)
        view_->forgetProcess();
    view_ = nullptr;
    setEditor(nullptr);
    // viewEditor_ is the editor createView tuned in to, so this undoes exactly that tuneIn.
    if (viewEditor_)
        tuneOut(viewEditor_);
    viewEditor_ = nullptr;
    disconnectPlugin();
}

// Also runs after a connection that threw partway, so any member may still be null. The follower
// holds the plug-in by reference and the MIDI node calls deliverMidi on this process, so both must
// go before the plug-in they lead to.
void PTProcess::disconnectPlugin()
{
    // No MIDI and no listening once the plug-in starts to go.
    midiNode_.reset();
    hostMidi_ = nullptr;
    follower_.reset();
    // The parent is a module of the plug-in, so the link is cut while that module still exists.
    setParent(nullptr);
    plugin_.reset();
}

// --- Connection -----------------------------------------------------------------------------------------

int32_t PTProcess::connect()
{
    try
    {
        connectPlugin();
        // createInstance can also fail by returning null; connectPlugin then returns early, and
        // the empty plugin_ is the only sign of it.
        return plugin_ ? noError : errorInstanceFailed;
    }
    catch (const std::exception& error)
    {
        logCaught(error.what());
    }
    catch (const std::string& text)
    {
        logCaught(text.c_str());
    }
    catch (...)
    {
        logCaught("of an unknown type");
    }
    // Only the catch clauses lead here, as the try block returns either way. Whatever
    // connectPlugin had built by then is taken down again.
    disconnectPlugin();
    return errorInstanceFailed;
}

void PTProcess::connectPlugin()
{
    // A mono input stem and a stereo output stem give one mono pin in and one stereo pin out. This
    // call goes through the override below, so the channel buffers are dropped before the plug-in
    // exists.
    setIOConfig(IOConfig(IOPinConfig(pinKind(getInputStemFormat()), 1), IOPinConfig(pinKind(getOutputStemFormat()), 1)));
    plugin_.reset(Plugin::createInstance(this, 0));
    if (!plugin_)
        return;
    tuneIn(plugin_.get());
    init();
    createHostControls();
    follower_ = std::make_unique<HostControlFollower>(*plugin_, *this);
    // Stopping here still counts as a connection, because plugin_ is set: the host has its
    // controls, but no parent module, block size, parameter listening or MIDI input is set up.
    if (!Mission::get().isStarted())
        return;
    setParent(plugin_->getFirstModule());
    plugin_->setHost(this);
    plugin_->setBlockSize(getMaxBlockSize());
    // Only automatable parameters are listened to; receive tests the same flag before it passes an
    // edit to the host.
    for (int32_t i = 0; i < plugin_->getParameterCount(); ++i)
        if (Parameter* parameter = plugin_->getParameter(i); parameter && parameter->testFlags(Parameter::flagAutomatable))
            tuneIn(parameter);
    createMidiInput();
    init();
}

void PTProcess::createHostControls()
{
    const PluginInfo* info = getPluginInfo();
    const std::string bypass = info ? info->getBypassName() : std::string();
    // i is the host's control number and i - 1 the parameter index, so parameter 0 becomes control
    // 1. A missing parameter is skipped without renumbering those after it, which keeps the ids in
    // line with hostControlChanged.
    for (int32_t i = 1; i <= plugin_->getParameterCount(); ++i)
    {
        Parameter* parameter = plugin_->getParameter(i - 1);
        if (!parameter)
            continue;
        addControl(std::make_unique<RTASParameter>(parameter, 0, 0));
        if (parameter->getName() == bypass)
        {
            if (Logger* logger = getLogger())
                logger->log(1, "Bypass parameter is %s [%d]", parameter->getName().c_str(), i);
            setMasterBypassControl(i);
        }
    }
}

void PTProcess::createMidiInput()
{
    const PluginInfo* info = getPluginInfo();
    // The tests run left to right, so setUpMidi is called only for a product with feature 1. If it
    // fails, the connection goes on without MIDI and hostMidi_ stays null, which makes getTempo
    // and getSamplePosition answer 0.
    if (!info || !info->hasFeature(1) || setUpMidi() != noError)
        return;
    hostMidi_ = getMidiInterface();
    midiNode_ = std::make_unique<CEffectMIDIDirectDeliveryNode>(*hostMidi_, info->getPluginName(), &PTProcess::deliverMidi, this);
    midiNode_->setEnabled(true);
}

void PTProcess::deliverMidi(int32_t kind, const MidiPacket& packet, void* context)
{
    // The context is the this pointer that createMidiInput gave the node. Packets of a kind other
    // than 0 are dropped.
    auto* process = static_cast<PTProcess*>(context);
    if (kind != 0 || !process || !process->plugin_)
        return;
    MidiEvent event;
    event.status = packet.status;
    event.data1 = packet.data1;
    event.data2 = packet.data2;
    process->plugin_->midiIn(event);
}

bool PTProcess::setIOConfig(const IOConfig& config)
{
    // The buffers are dropped after the base call, and even when it refuses the configuration, so
    // none that it may have set up stays behind.
    const bool set = HostInterface::setIOConfig(config);
    dropChannelBuffers();
    return set;
}

void PTProcess::setBlockSize(int32_t size)
{
    HostInterface::setBlockSize(size);
    dropChannelBuffers();
}

void PTProcess::dropChannelBuffers()
{
    // Inputs and outputs are both cleared; a missing channel is skipped.
    for (IOPinConfig* side : {&getIOConfig().getInputs(), &getIOConfig().getOutputs()})
        for (int32_t i = 0; i < side->getChannelCount(); ++i)
            if (IOPin::Channel* channel = side->getChannel(i))
                channel->pointAt(nullptr, 0);
}

// --- Host interface ---------------------------------------------------------------------------------------

Radio* PTProcess::getPlugin()
{
    return plugin_.get();
}

double PTProcess::getTempo()
{
    return hostMidi_ ? hostMidi_->getTempo() : 0.0;
}

double PTProcess::getSamplePosition()
{
    return hostMidi_ ? double(hostMidi_->getSamplePosition()) : 0.0;
}

// Messages are tried in order: gestures, editor edits, modified notices, then the plug-in for the
// rest. A parameter change that came from the host carries originHost, misses the editor branch
// and so is not sent back to the host.
bool PTProcess::receive(Message& message)
{
    if (const auto* control = message.as<ControlMessage>();
        control && (control->getId() == ControlMessage::idGestureBegin || control->getId() == ControlMessage::idGestureEnd))
    {
        // The message carries the binding as an untyped pointer, so the cast relies on the sender
        // having put a ParameterBinding there.
        const auto* binding = static_cast<const ParameterBinding*>(control->getValue().getPointer());
        const Parameter* parameter = binding ? binding->getParameter() : nullptr;
        if (parameter && parameter->testFlags(Parameter::flagAutomatable) && parameter->getIndex() >= 0)
        {
            if (control->getId() == ControlMessage::idGestureBegin)
                touchControl(parameter->getIndex() + 1);
            else
                releaseControl(parameter->getIndex() + 1);
        }
        // A gesture ends here even without an automatable parameter; the plug-in does not see it.
        return true;
    }
    if (const auto* change = message.as<ParameterMessage>(); change && change->getId() == ParameterMessage::idChanged &&
                                                            change->getOrigin() == ParameterMessage::originEditor &&
                                                            change->getSource())
    {
        Radio* editor = plugin_ ? plugin_->getEditor() : nullptr;
        // Without an editor that is attached to a plug-in, the edit is neither sent to the host
        // nor passed on to the plug-in.
        if (!editor || !editor->getPlugin())
            return false;
        const auto* parameter = dynamic_cast<const Parameter*>(change->getSource());
        if (parameter && parameter->testFlags(Parameter::flagAutomatable))
        {
            ++changes_;
            // The range 0 to 1 is spread over all 32-bit values: 0 becomes -2147483648 and 1
            // becomes 2147483647.
            setControlValue(parameter->getIndex() + 1, RTASParameter::normalizedToControl(change->getNormalized()));
        }
        return true;
    }
    if (message.as<PluginMessage>() && message.getId() == PluginMessage::idModified)
    {
        ++changes_;
        return true;
    }
    return plugin_ ? plugin_->receive(message) : false;
}

void PTProcess::hostControlChanged(int32_t controlId, int32_t value)
{
    // Counted even when the id matches no parameter.
    ++changes_;
    if (Parameter* parameter = plugin_ ? plugin_->getParameter(controlId - 1) : nullptr)
        parameter->setNormalized(float(RTASParameter::controlToNormalized(value)), ParameterMessage::originHost);
}

// --- The library's process ------------------------------------------------------------------------------

int32_t PTProcess::idle(int32_t value)
{
    CProcess::idle(value);
    if (view_)
        view_->idle(value);
    return noError;
}

int32_t PTProcess::getViewSize(ViewRect& rect)
{
    rect = ViewRect();
    if (view_)
    {
        const Rect bounds = view_->getEditorBounds();
        rect.bottom = int16_t(bounds.height());
        rect.right = int16_t(bounds.width());
    }
    return noError;
}

int32_t PTProcess::setViewPort(ViewPort* port)
{
    if (view_)
        view_->setPort(port);
    return noError;
}

int32_t PTProcess::updateSampleRate(int32_t rate)
{
    setSampleRate(rate);
    if (plugin_)
        plugin_->setSampleRate(rate);
    return noError;
}

int32_t PTProcess::getControlCount(int16_t& count)
{
    if (!plugin_)
        return errorNotConnected;
    count = int16_t(plugin_->getParameterCount());
    return noError;
}

int32_t PTProcess::notifyLibrary(int32_t, int32_t)
{
    clearLibraryFlag();
    return noError;
}

int32_t PTProcess::trackDrag(int32_t x, int32_t y, bool inside)
{
    Radio* editor = getEditor();
    if (!editor)
        return noError;
    const Point point(x, y);
    if (inside)
    {
        // The editor is asked first, and only if it takes this message does it get the second one,
        // saying that the drag is accepted.
        WindowMessage over(this, WindowMessage::idDragOver, editor, point, MessageValue::fromWords(0, 0));
        if (editor->receive(over))
        {
            WindowMessage accepted(this, WindowMessage::idDragAccepted, editor, point, MessageValue::fromWords(5, 0));
            editor->receive(accepted);
        }
    }
    else
    {
        WindowMessage left(this, WindowMessage::idDragLeft, editor, point, MessageValue::fromWords(0, 0));
        editor->receive(left);
    }
    return noError;
}

int32_t PTProcess::queryByte(uint8_t& answer)
{
    answer = 0;
    return noError;
}

int32_t PTProcess::offerDragFlavor(int32_t flavor, const char* fileName, bool& accepted)
{
    Logger* logger = getLogger();
    if (flavor >= 0 && flavor <= 2)
    {
        // Kept because drop receives only a position, so the host has to offer the file before it
        // drops it. A null name becomes an empty one.
        droppedFile_ = fileName ? fileName : "";
        if (logger)
            logger->log(1, "DnD flavor=%d filename=%s", flavor, droppedFile_.c_str());
        accepted = true;
    }
    else
    {
        if (logger)
            logger->log(1, "DnD with unknown flavor %d", flavor);
        accepted = false;
    }
    return noError;
}

int32_t PTProcess::drop(int32_t x, int32_t y)
{
    if (x < 0 || y < 0)
        return noError;
    if (Logger* logger = getLogger())
        logger->log(4, "DnD drop at (%d,%d)", x, y);
    // The message points into droppedFile_, so a receiver must use the name before the next offer
    // replaces the string. receive has no branch for this message and hands it to the plug-in.
    WindowMessage dropped(this, WindowMessage::idHostDrop, 0, Point(x, y), MessageValue::fromPointer(droppedFile_.data(), y));
    receive(dropped);
    return noError;
}

int32_t PTProcess::getLatency(int32_t& samples)
{
    samples = plugin_ ? plugin_->getLatency() : -1;
    return noError;
}

int32_t PTProcess::highlightControl(int32_t controlId, int16_t highlighted, int16_t colour)
{
    // Colour 1 leaves the present highlight as it is, even when highlighted is 0.
    if (colour == 1)
        return noError;
    // Stays as it is when highlighted is 0 or the colour is not 0, 2 or 3; the view is still told.
    HostView::Colour chosen = noColour;
    if (highlighted != 0)
    {
        if (colour == 0)
            chosen = red;
        else if (colour == 2)
            chosen = green;
        else if (colour == 3)
            chosen = yellow;
    }
    Parameter* parameter = plugin_ ? plugin_->getParameter(controlId - 1) : nullptr;
    if (parameter && view_)
        view_->highlightParameter(parameter, chosen);
    return noError;
}

int32_t PTProcess::getControlAt(int32_t packedPoint, int32_t& controlId)
{
    // The low 16 bits are the vertical part and the high 16 the horizontal, both signed:
    // 0x0064FFFE means 100 across and -2 down. The unsigned cast keeps the sign bit from being
    // spread by the shift.
    const auto vertical = int16_t(uint32_t(packedPoint) & 0xFFFF);
    const auto horizontal = int16_t(uint32_t(packedPoint) >> 16);
    const int32_t found = view_ ? view_->getControlIdAt(Point(horizontal, vertical)) : -1;
    if (found < 0)
    {
        controlId = 0;
        return errorNoControl;
    }
    controlId = found;
    return noError;
}

int32_t PTProcess::setHostCallback(intptr_t callback)
{
    hostCallback_ = callback;
    return noError;
}

HostedView* PTProcess::createView()
{
    HostView* view = nullptr;
    try
    {
        // An exception from the factory must not travel on into the host, so it is logged and
        // treated as no view.
        view = viewFactory && plugin_ ? viewFactory(*this) : nullptr;
    }
    catch (...)
    {
        view = nullptr;
        if (Logger* logger = getLogger())
            logger->log(3, "CreateCPluginView::OOPS");
    }
    // Nothing has been changed up to here, so after a failure the previous view stays current.
    if (!view)
        return nullptr;
    // The previous view, should the host keep it, no longer speaks for the process.
    if (view_ && view_ != view)
        viewDestroyed(view_);
    view_ = view;
    viewEditor_ = view->getEditor();
    setEditor(viewEditor_);
    if (viewEditor_)
        tuneIn(viewEditor_);
    const PluginInfo* info = getPluginInfo();
    const int32_t offset = info && info->hasFeature(1) ? viewOffsetWithMidi : viewOffset;
    const Rect bounds = view->getEditorBounds();
    // Only the position changes: an editor of 600 by 400 keeps its size and starts at 56, or at 72
    // with feature 1.
    view->setEditorBounds(Rect(0, offset, bounds.width(), bounds.height()));
    return view;
}

void PTProcess::viewDestroyed(HostView* view)
{
    // A view that createView has replaced may be destroyed much later; it must not clear the links
    // of its successor.
    if (view != view_)
        return;
    if (viewEditor_)
        tuneOut(viewEditor_);
    viewEditor_ = nullptr;
    setEditor(nullptr);
    view_ = nullptr;
}

// --- Programs ---------------------------------------------------------------------------------------------

int32_t PTProcess::getProgramCount(int32_t& count)
{
    count = plugin_ ? plugin_->getCount() : 0;
    return noError;
}

int32_t PTProcess::getProgramName(int32_t index, std::string& name)
{
    // An index out of range leaves name as the caller passed it and still returns noError.
    if (plugin_ && index >= 0 && index < plugin_->getCount())
        name = plugin_->getTitle(index);
    return noError;
}

int32_t PTProcess::selectProgram(int32_t index)
{
    if (!plugin_ || index < 0 || index >= plugin_->getCount())
        return noError;
    plugin_->programChanged(index);
    ++changes_;
    return noError;
}

// --- The state chunk --------------------------------------------------------------------------------------

int32_t PTProcess::getChunkCount(int32_t& count)
{
    count = 1;
    return noError;
}

int32_t PTProcess::getChunkType(int32_t index, uint32_t& type)
{
    // Chunk indices count from 1, and there is just one chunk.
    if (index == 1)
        type = chunkType;
    return noError;
}

int32_t PTProcess::getChunkName(uint32_t type, std::array<uint8_t, 32>& name)
{
    if (type == chunkType)
        name = StateChunk::makeName(chunkName_);
    return noError;
}

std::string PTProcess::makeStateText() const
{
    Dictionary document;
    if (plugin_)
        plugin_->save(document, 0);
    return document.toString();
}

int32_t PTProcess::getChunkSize(uint32_t type, int32_t& size)
{
    if (type != chunkType)
        return noError;
    // The text is kept for getChunk, so the chunk written matches the size announced here even if
    // a parameter changes in between.
    measuredState_ = makeStateText();
    stateMeasured_ = true;
    size = StateChunk::headerSize + int32_t(measuredState_.size());
    return noError;
}

int32_t PTProcess::getChunk(uint32_t type, uint8_t* chunk, int32_t capacity)
{
    if (type != chunkType)
        return noError;
    const PluginInfo* info = getPluginInfo();
    StateChunk state;
    // This uses up the measured text. A get without a size query before it, or a second get in a
    // row, makes the text afresh.
    state.text = stateMeasured_ ? std::move(measuredState_) : makeStateText();
    stateMeasured_ = false;
    // A moved-from string has no specified content, so it is emptied explicitly.
    measuredState_.clear();
    state.version = info ? info->getChunkVersion() : 0;
    state.maker = info ? info->getMakerCode() : 0;
    state.product = info ? info->getPluginCode() : 0;
    state.plugin = state.product;
    state.type = chunkType;
    state.name = StateChunk::makeName(chunkName_);
    state.write(chunk, capacity);
    return noError;
}

bool PTProcess::readChunk(const uint8_t* chunk, int32_t capacity, std::string& text) const
{
    const PluginInfo* info = getPluginInfo();
    StateChunk state;
    if (!info || !StateChunk::read(chunk, capacity, state))
        return false;
    // text is written only after every check has passed, so callers never see part of a refused
    // chunk.
    if (state.version != info->getChunkVersion() || state.product != info->getPluginCode())
        return false;
    text = std::move(state.text);
    return true;
}

int32_t PTProcess::setChunk(uint32_t type, const uint8_t* chunk, int32_t capacity)
{
    std::string text;
    // All ways out of this method return noError; a refused chunk shows only in the unchanged
    // counter and, if it is incompatible, in the error message.
    if (type != chunkType || !readChunk(chunk, capacity, text))
        return noError;
    Dictionary document;
    document.parse(text);
    std::string message;
    if (!document.checkCompatibility(message))
    {
        System::showError(message);
        return noError;
    }
    // The plug-in has the last word: only a state it accepted counts as a change.
    if (!plugin_ || !plugin_->load(document))
        return noError;
    ++changes_;
    if (Logger* logger = getLogger())
        logger->log(0, "chunk set with %d changes", changes_.load());
    return noError;
}

int32_t PTProcess::compareChunk(const uint8_t* chunk, int32_t capacity, bool& equal)
{
    std::string text;
    // An unreadable chunk leaves equal as the caller set it.
    if (!readChunk(chunk, capacity, text))
        return noError;
    Dictionary current;
    if (plugin_)
        plugin_->save(current, 0);
    Dictionary given;
    given.parse(text);
    // Documents are compared, not raw text, so the current state need not be turned into text
    // first.
    equal = current == given;
    return noError;
}

int32_t PTProcess::getChangeCount(int32_t& count)
{
    count = changes_.load();
    return noError;
}

} // namespace zevo
