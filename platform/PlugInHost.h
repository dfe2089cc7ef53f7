#pragma once

// What a host program sees of a plug-in file built on the stand-in of the host's plug-in library: the
// four entry points the file exports, the services the host hands in, and the interfaces of the group,
// its effect types, the processes and their controls and views. Only pure interfaces and plain values
// live here, so a host includes this header and nothing of the library: every call crosses into the
// plug-in file through a virtual table.
//
// Answers of the int32_t operations are the library's codes: 0 (noError) is success.

#include "platform/FourCharCode.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zevo::platform
{

// The library's codes.
inline constexpr int32_t noError = 0;
inline constexpr int32_t errorNotConnected = -1;     // asked before the instance is connected
inline constexpr int32_t errorNoControl = -1;        // no control under the point
inline constexpr int32_t errorUnsupported = -9163;   // a call the plug-in does not support
inline constexpr int32_t errorNoGroup = -7003;       // the plug-in file made no group
inline constexpr int32_t errorInstanceFailed = -7004; // the instance could not be connected
inline constexpr int32_t errorNotOpen = -7005;       // the file was not opened

// The stem format of an effect type's side. The library throws stemFormatUnsupported, as a value of this
// type, for a channel count it has no stem for.
enum EPlugIn_StemFormat : int32_t
{
    stemFormatMono = 0,
    stemFormatStereo = 1,
    stemFormatUnsupported = -100,
};

// The host's side of the library: what the library asks of the host and tells it. Every answer has a
// default, so a host implements what it needs. Called on the thread that calls into the library.
class HostServices
{
public:
    virtual ~HostServices() = default;

    // The largest real-time block the host renders (its quantum); 0 or less when it gives no answer.
    virtual int32_t getMaximumQuantum() { return 0; }
    // The plug-in specification of an instance: the maker's and the plug-in's codes; the answer is the
    // handle the instance keeps.
    virtual intptr_t createPlugInSpec(uint32_t /*maker*/, uint32_t /*product*/, uint32_t /*plugIn*/) { return 0; }
    // The plug-in changed a control's value itself (an edit in its editor): the host's automation follows.
    virtual void controlValueSet(int32_t /*controlId*/, int32_t /*value*/) {}
    // An edit gesture on a control begins or ends.
    virtual void controlTouched(int32_t /*controlId*/) {}
    virtual void controlReleased(int32_t /*controlId*/) {}
    // Whether the host delivers MIDI to its instances.
    virtual bool offersMidi() { return true; }
};

// An effect type's formats.
enum class EffectFormat
{
    realTime,
    offline,
};

// A value of a host-visible parameter, as the host automates, shows and stores it.
class HostedControl
{
public:
    virtual ~HostedControl() = default;

    // Its number in the process: 1 for the first control.
    virtual int32_t getId() = 0;
    // The name in at most size - 1 characters and a terminating zero; nothing for a size below 1.
    virtual void getName(char* buffer, int32_t size, int32_t unused) = 0;
    // The current value's text, the same way.
    virtual void getValueText(char* buffer, int32_t size, int32_t unused) = 0;
    virtual bool isAutomatable() = 0;
    // The host-side value: a signed 32-bit number from -2^31 (normalised 0) to 2^31 - 1 (normalised 1).
    virtual int32_t getValue() = 0;
    // The host-side value for a text as the value text shows it, and the text that value shows, without
    // changing anything; false when the text names no value of the control.
    virtual bool getValueForText(const std::string& text, int32_t& value, std::string& shown) = 0;
};

// The host's drawing port of a view: its origin as the host gives it (vertical first) and its native
// window. The window lies on the X display of that name; without one it is a window of the plug-in's
// own headless system (or none), which draws into memory.
struct ViewPort
{
    int16_t originVertical = 0;
    int16_t originHorizontal = 0;
    void* window = nullptr;
    const char* display = nullptr;
};

// What a view shows: 32-bit pixels as blue, green, red and alpha bytes, rows top first, no padding.
struct ViewImage
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// A rectangle in 16-bit coordinates.
struct ViewRect
{
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

// The plug-in window of an instance.
class HostedView
{
public:
    virtual ~HostedView() = default;

    // Null detaches.
    virtual void setPort(ViewPort* port) = 0;
    virtual void draw(int32_t unused) = 0;
    // The host's idle: one turn of the views' window system, then the view's own.
    virtual void idle(int32_t value) = 0;
    // The view's pixels as they are now, for a host without a display; errorUnsupported from a view
    // whose window keeps none in memory.
    virtual int32_t capture(ViewImage& /*image*/) { return errorUnsupported; }
};

// A MIDI packet as the host delivers it.
struct MidiPacket
{
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    int32_t offset = 0;
};

class HostedRealTime;
class HostedOffline;

// One effect instance. The host creates it through its effect type, calls it on its main thread, renders
// it through its format interface on its audio or offline thread, and deletes it.
class HostedProcess
{
public:
    virtual ~HostedProcess() = default;

    // The format interfaces; null for the other format.
    virtual HostedRealTime* asRealTime() = 0;
    virtual HostedOffline* asOffline() = 0;

    virtual int32_t idle(int32_t value) = 0;
    virtual int32_t getViewSize(ViewRect& rect) = 0;
    virtual int32_t setViewPort(ViewPort* port) = 0;
    virtual int32_t notifyView(int32_t value) = 0;
    virtual int32_t updateSampleRate(int32_t rate) = 0;
    virtual int32_t getControlCount(int16_t& count) = 0;
    virtual int32_t notifyLibrary(int32_t first, int32_t second) = 0;
    virtual int32_t trackDrag(int32_t x, int32_t y, bool inside) = 0;
    virtual int32_t queryByte(uint8_t& answer) = 0;
    virtual int32_t offerDragFlavor(int32_t flavor, const char* fileName, bool& accepted) = 0;
    virtual int32_t query() = 0;
    virtual int32_t drop(int32_t x, int32_t y) = 0;

    // The state chunks: index from 1; names as a length byte and at most 31 characters. The chunk
    // buffers come with their capacity in bytes.
    virtual int32_t getChunkCount(int32_t& count) = 0;
    virtual int32_t getChunkType(int32_t index, uint32_t& type) = 0;
    virtual int32_t getChunkName(uint32_t type, std::array<uint8_t, 32>& name) = 0;
    virtual int32_t getChunkSize(uint32_t type, int32_t& size) = 0;
    virtual int32_t getChunk(uint32_t type, uint8_t* chunk, int32_t capacity) = 0;
    virtual int32_t setChunk(uint32_t type, const uint8_t* chunk, int32_t capacity) = 0;
    virtual int32_t compareChunk(const uint8_t* chunk, int32_t capacity, bool& equal) = 0;
    virtual int32_t getChangeCount(int32_t& count) = 0;

    virtual int32_t getLatency(int32_t& samples) = 0;
    virtual int32_t queryControls(int32_t first, int32_t second) = 0;
    virtual int32_t notifyControl(int32_t value) = 0;
    // The host colours a control's automation state (colour index 0 red, 2 green, 3 yellow).
    virtual int32_t highlightControl(int32_t controlId, int16_t highlighted, int16_t colour) = 0;
    // The control under a point packed as the vertical coordinate in the low 16 bits and the horizontal
    // one in the high 16 bits.
    virtual int32_t getControlAt(int32_t packedPoint, int32_t& controlId) = 0;
    virtual int32_t setHostCallback(intptr_t callback) = 0;
    virtual int32_t queryPair(int32_t first, int32_t second) = 0;
    virtual int32_t queryTriple(int32_t first, int32_t second, int32_t third) = 0;
    // A request the library passes on by its selector.
    virtual int32_t dispatch(int32_t selector, intptr_t argument) = 0;
    // A new view of the instance, owned by the host; null when the plug-in has none.
    virtual HostedView* createView() = 0;

    // The controls, by id from 1; null for an id without one.
    virtual HostedControl* getControl(int32_t controlId) = 0;
    // The id of the master bypass control; 0 for none.
    virtual int32_t getMasterBypassControl() = 0;
    // The host changes a control's value (automation, a typed value, the master bypass).
    virtual int32_t updateControlValue(int32_t controlId, int32_t value) = 0;
    // A MIDI packet for the instance's enabled MIDI nodes.
    virtual int32_t deliverMidi(int32_t kind, const MidiPacket& packet) = 0;

    // The plug-in's own programs (its factory presets and what it keeps with them), by index from 0.
    virtual int32_t getProgramCount(int32_t& count) = 0;
    virtual int32_t getProgramName(int32_t index, std::string& name) = 0;
    virtual int32_t selectProgram(int32_t index) = 0;
};

// The real-time face of a process. render runs on the host's audio thread: one buffer per channel of the
// type's stems on each side, frames samples long; an output buffer may be its input's (in place).
class HostedRealTime
{
public:
    virtual ~HostedRealTime() = default;
    virtual void render(float** inputs, float** outputs, int32_t frames) = 0;
};

// The offline face of a process. The host fills the input connectors, points the output connectors at
// its buffers and renders block by block on its offline thread; a pass starts with startPass, which
// the host calls on its main thread before the pass's first block.
class HostedOffline
{
public:
    struct Connector
    {
        float* buffer = nullptr;
        int32_t count = 0;
    };

    virtual ~HostedOffline() = default;

    // One connector per channel of the side; null past the last.
    virtual Connector* getInputConnector(int32_t index) = 0;
    virtual Connector* getOutputConnector(int32_t index) = 0;
    virtual int32_t startPass(int32_t value) = 0;
    // Renders the input connectors' samples into the output connectors and answers how many samples
    // each output connector now holds.
    virtual int32_t render(bool hostBypass) = 0;
    virtual int32_t getOutputRange(int32_t first, int32_t second, int32_t& count) = 0;
};

// One kind of instance the plug-in file offers: a format and a channel configuration.
class HostedEffectType
{
public:
    virtual ~HostedEffectType() = default;

    virtual EffectFormat getFormat() const = 0;
    virtual std::string getName() const = 0;
    virtual uint32_t getTypeCode() const = 0;
    virtual uint32_t getProductCode() const = 0;
    virtual int32_t getCategory() const = 0;
    virtual int32_t getInputStem() const = 0;
    virtual int32_t getOutputStem() const = 0;
    // Whether the type carries the option.
    virtual bool hasOption(int32_t option) const = 0;
    // A new connected instance at the sample rate (given before the plug-in is connected), owned by the
    // host; null when it cannot be made or connected.
    virtual HostedProcess* createInstance(int32_t sampleRate) = 0;
};

// The plug-in file as the host sees it: the identity and the effect types.
class HostedGroup
{
public:
    virtual ~HostedGroup() = default;

    virtual std::string getPluginName() const = 0;
    virtual uint32_t getVersion() const = 0;
    virtual std::string getMakerName() const = 0;
    virtual uint32_t getMakerCode() const = 0;
    virtual bool hasGroupOption(int32_t option) const = 0;
    // The effect types, made when the host first asks.
    virtual int32_t getEffectTypeCount() = 0;
    virtual HostedEffectType* getEffectType(int32_t index) = 0;
};

// The entry points of a plug-in file, C symbols found with dlsym. The host opens the file with the
// services it offers (they must outlive the last close), gets the group from NewPlugIn and closes the
// file once for every open; the last close deletes the group.
extern "C" {
using PlugInOpenFunction = int32_t (*)(HostServices* services);
using NewPlugInFunction = int32_t (*)(HostedGroup** group);
using PlugInCloseFunction = int32_t (*)();
using RoutineDescriptorFunction = void* (*)();
}

inline constexpr const char* plugInOpenSymbol = "WinPlugInOpen";
inline constexpr const char* newPlugInSymbol = "NewPlugIn";
inline constexpr const char* plugInCloseSymbol = "WinPlugInClose";
inline constexpr const char* routineDescriptorSymbol = "_PI_GetRoutineDescriptor";

} // namespace zevo::platform
