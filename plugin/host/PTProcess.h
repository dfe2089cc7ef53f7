#pragma once

#include "foundation/FourCC.h"
#include "platform/CEffectMIDIDirectDeliveryNode.h"
#include "platform/CProcess.h"
#include "plugin/HostInterface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace zevo
{

class HostControlFollower;
class HostView;
class Plugin;

// One effect instance as the host sees it, whatever its format: the plug-in's host interface and the
// library's process at once. It owns the plug-in from the connection on, registers the host controls,
// the MIDI input and the state chunk, creates the editor view on request, and translates between the
// library's calls and the framework's objects and messages. The format classes (RTASProcess,
// ASProcess) add the rendering.
//
// Everything here runs on the host's main thread; the renders read only the plug-in and the channel
// configuration that the connection set up. No lock of its own.
class PTProcess : public HostInterface, public platform::CEffectProcessMIDI
{
public:
    static constexpr uint32_t chunkType = fourCC("totl");
    static constexpr int32_t chunkRegistration = -152;
    // The editor's bounds move down by this much in the host's window; more for a product with MIDI.
    static constexpr int32_t viewOffset = 56;
    static constexpr int32_t viewOffsetWithMidi = 72;

    // The editor layer's maker of views; null (the default) makes none.
    using ViewFactory = HostView* (*)(PTProcess& process);
    static void setViewFactory(ViewFactory factory);

    PTProcess();
    // The view forgets the process, the editor is forgotten, the MIDI node goes, then the plug-in.
    ~PTProcess() override;

    Plugin* getOwnedPlugin() const { return plugin_.get(); }
    HostView* getView() const { return view_; }
    const std::string& getChunkName() const { return chunkName_; }
    const std::string& getDroppedFileName() const { return droppedFile_; }
    intptr_t getPlugInSpec() const { return plugInSpec_; }
    intptr_t getHostCallback() const { return hostCallback_; }
    int32_t getChangeCounter() const { return changes_.load(); }

    // --- The host interface ----------------------------------------------------------------------

    Radio* getPlugin() override;
    // Gesture messages of controls, the editor's edits (to the host), the plug-in's modified notices;
    // everything else goes to the plug-in.
    bool receive(Message& message) override;
    // The channels keep no buffers of their own: the renders point them at the host's buffers, and a
    // buffer must never be freed on the audio thread.
    bool setIOConfig(const IOConfig& config) override;
    void setBlockSize(int32_t size) override;
    int32_t getInputLatency() override { return 0; }
    int32_t getOutputLatency() override { return 0; }
    void setLatency(int32_t) override {}
    // From the host's MIDI interface; 0 without one.
    double getTempo() override;
    double getSamplePosition() override;
    int32_t getTransportState() override { return 0; }
    std::string getHostName() override { return "ProTools"; }
    // The largest block the format renders: the format class answers.
    virtual int32_t getMaxBlockSize() = 0;

    // --- The library's process -------------------------------------------------------------------

    int32_t idle(int32_t value) override;
    int32_t getViewSize(platform::ViewRect& rect) override;
    int32_t setViewPort(platform::ViewPort* port) override;
    int32_t notifyView(int32_t) override { return platform::noError; }
    int32_t updateSampleRate(int32_t rate) override;
    // The plug-in's host-visible parameters; errorNotConnected, nothing written, before the connection.
    int32_t getControlCount(int16_t& count) override;
    int32_t notifyLibrary(int32_t first, int32_t second) override;
    int32_t trackDrag(int32_t x, int32_t y, bool inside) override;
    int32_t queryByte(uint8_t& answer) override;
    int32_t offerDragFlavor(int32_t flavor, const char* fileName, bool& accepted) override;
    int32_t query() override { return platform::noError; }
    int32_t drop(int32_t x, int32_t y) override;

    int32_t getChunkCount(int32_t& count) override;
    int32_t getChunkType(int32_t index, uint32_t& type) override;
    int32_t getChunkName(uint32_t type, std::array<uint8_t, 32>& name) override;
    int32_t getChunkSize(uint32_t type, int32_t& size) override;
    int32_t getChunk(uint32_t type, uint8_t* chunk, int32_t capacity) override;
    int32_t setChunk(uint32_t type, const uint8_t* chunk, int32_t capacity) override;
    int32_t compareChunk(const uint8_t* chunk, int32_t capacity, bool& equal) override;
    int32_t getChangeCount(int32_t& count) override;

    // The plug-in's latency; -1 without a plug-in or a module.
    int32_t getLatency(int32_t& samples) override;
    int32_t queryControls(int32_t, int32_t) override { return platform::noError; }
    int32_t notifyControl(int32_t) override { return platform::noError; }
    int32_t highlightControl(int32_t controlId, int16_t highlighted, int16_t colour) override;
    int32_t getControlAt(int32_t packedPoint, int32_t& controlId) override;
    int32_t setHostCallback(intptr_t callback) override;
    int32_t queryPair(int32_t, int32_t) override { return platform::noError; }
    int32_t queryTriple(int32_t, int32_t, int32_t) override { return platform::noError; }
    platform::HostedView* createView() override;
    // A call this binding does not support.
    int32_t dispatch(int32_t, intptr_t) override { return platform::errorUnsupported; }

    // The plug-in's presets as the host's programs.
    int32_t getProgramCount(int32_t& count) override;
    int32_t getProgramName(int32_t index, std::string& name) override;
    int32_t selectProgram(int32_t index) override;

    // The view calls this from its destruction: when it is the current view, the process stops
    // listening to its editor and forgets both.
    void viewDestroyed(HostView* view);

protected:
    // The library's connection hook: the configuration from the stems, the plug-in created and
    // initialised, the host controls and, once the process controller runs, the first module as parent,
    // the block size, the automatable parameters and the MIDI input. Whatever it throws is caught and
    // logged; the instance is then not created (errorInstanceFailed).
    int32_t connect() override;
    // A host control change, whatever the format: counted, then the parameter set (origin host).
    void hostControlChanged(int32_t controlId, int32_t value);

private:
    void connectPlugin();
    void createHostControls();
    void createMidiInput();
    static void deliverMidi(int32_t kind, const platform::MidiPacket& packet, void* process);
    // The output channels' own buffers, given up here on the main thread.
    void dropChannelBuffers();
    // The state as text, afresh.
    std::string makeStateText() const;
    // The header checks of a set or compare: a chunk of this product and version, within its capacity.
    bool readChunk(const uint8_t* chunk, int32_t capacity, std::string& text) const;
    void disconnectPlugin();

    std::atomic<int32_t> changes_{0};
    std::string chunkName_;
    intptr_t plugInSpec_ = 0;
    intptr_t hostCallback_ = 0;
    std::string droppedFile_;
    std::unique_ptr<Plugin> plugin_;
    HostView* view_ = nullptr;
    Radio* viewEditor_ = nullptr; // the editor this process listens to
    std::unique_ptr<platform::CEffectMIDIDirectDeliveryNode> midiNode_;
    platform::MidiInterface* hostMidi_ = nullptr;
    std::unique_ptr<HostControlFollower> follower_;
    // The text the last size query measured, which the get that follows writes.
    std::string measuredState_;
    bool stateMeasured_ = false;
};

} // namespace zevo
