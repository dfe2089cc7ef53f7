#pragma once

#include "platform/CEffectMIDIDirectDeliveryNode.h"
#include "platform/CProcessControl.h"
#include "platform/PlugInHost.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zevo::platform
{

class CEffectType;

// The process classes of the stand-in plug-in library. One instance is one object whose format class
// (CEffectProcessRTAS or CEffectProcessAS) and plug-in class share CEffectProcess and CProcess as
// virtual bases, so the instance has one library process. Every role of HostedProcess answers the
// library's own way here (success, nothing written) until the plug-in overrides it.
//
// All of it runs on the host's main thread, except the host-side control values, which the host may
// read at any time.
class CProcess : public HostedProcess
{
public:
    // A chunk the plug-in registered: its type, its name and the registration value.
    struct ChunkEntry
    {
        uint32_t type;
        std::string name;
        int32_t value;
    };

    CProcess();
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;
    ~CProcess() override;

    HostedRealTime* asRealTime() override { return nullptr; }
    HostedOffline* asOffline() override { return nullptr; }

    int32_t idle(int32_t) override { return noError; }
    int32_t getViewSize(ViewRect&) override { return noError; }
    int32_t setViewPort(ViewPort*) override { return noError; }
    int32_t notifyView(int32_t) override { return noError; }
    int32_t updateSampleRate(int32_t) override { return noError; }
    // The size of the control list.
    int32_t getControlCount(int16_t& count) override;
    int32_t notifyLibrary(int32_t, int32_t) override { return noError; }
    int32_t trackDrag(int32_t, int32_t, bool) override { return noError; }
    int32_t queryByte(uint8_t&) override { return noError; }
    // Takes no flavour.
    int32_t offerDragFlavor(int32_t, const char*, bool& accepted) override;
    int32_t query() override { return noError; }
    int32_t drop(int32_t, int32_t) override { return noError; }
    int32_t getChunkCount(int32_t&) override { return noError; }
    int32_t getChunkType(int32_t, uint32_t&) override { return noError; }
    int32_t getChunkName(uint32_t, std::array<uint8_t, 32>&) override { return noError; }
    int32_t getChunkSize(uint32_t, int32_t&) override { return noError; }
    int32_t getChunk(uint32_t, uint8_t*, int32_t) override { return noError; }
    int32_t setChunk(uint32_t, const uint8_t*, int32_t) override { return noError; }
    int32_t compareChunk(const uint8_t*, int32_t, bool&) override { return noError; }
    int32_t getChangeCount(int32_t&) override { return noError; }
    int32_t getLatency(int32_t&) override { return noError; }
    int32_t queryControls(int32_t, int32_t) override { return noError; }
    int32_t notifyControl(int32_t) override { return noError; }
    int32_t highlightControl(int32_t, int16_t, int16_t) override { return noError; }
    int32_t getControlAt(int32_t, int32_t&) override { return noError; }
    int32_t setHostCallback(intptr_t) override { return noError; }
    int32_t queryPair(int32_t, int32_t) override { return noError; }
    int32_t queryTriple(int32_t, int32_t, int32_t) override { return noError; }
    HostedView* createView() override { return nullptr; }
    int32_t deliverMidi(int32_t, const MidiPacket&) override { return noError; }
    // No programs.
    int32_t getProgramCount(int32_t& count) override;
    int32_t getProgramName(int32_t, std::string&) override { return noError; }
    int32_t selectProgram(int32_t) override { return noError; }

    // The controls, by id: the position in the list from 1.
    void addControl(std::unique_ptr<CProcessControl> control);
    HostedControl* getControl(int32_t controlId) override { return getLibraryControl(controlId); }
    CProcessControl* getLibraryControl(int32_t controlId) const;
    int32_t getControlListSize() const { return int32_t(controls_.size()); }
    void setMasterBypassControl(int32_t controlId) { masterBypass_ = controlId; }
    int32_t getMasterBypassControl() override { return masterBypass_; }
    // The host's change: the control keeps the value.
    int32_t updateControlValue(int32_t controlId, int32_t value) override;
    // The plug-in's change: the control keeps the value and the host is told.
    void setControlValue(int32_t controlId, int32_t value);
    void touchControl(int32_t controlId);
    void releaseControl(int32_t controlId);

    void registerChunk(uint32_t type, const std::string& name, int32_t value);
    const std::vector<ChunkEntry>& getRegisteredChunks() const { return chunks_; }

    // One flag of the library's; set from the start.
    bool getLibraryFlag() const { return libraryFlag_; }
    void clearLibraryFlag() { libraryFlag_ = false; }

    HostServices& getServices();

private:
    std::vector<std::unique_ptr<CProcessControl>> controls_;
    int32_t masterBypass_ = 0;
    std::vector<ChunkEntry> chunks_;
    bool libraryFlag_ = true;
};

// An effect instance: the stems of its type, the library's initialisation and the plug-in's connection.
class CEffectProcess : public virtual CProcess
{
public:
    // Takes the type's stems, prepares the format's own parts, then runs the plug-in's connection and
    // answers its result.
    int32_t initialize(const CEffectType& type);
    EPlugIn_StemFormat getInputStemFormat() const { return inputStem_; }
    EPlugIn_StemFormat getOutputStemFormat() const { return outputStem_; }
    const CEffectType* getEffectType() const { return type_; }

    int32_t dispatch(int32_t, intptr_t) override { return noError; }

    // The channels of a stem: 1 for mono, 2 for stereo, 0 for any other.
    static int32_t channelCount(int32_t stem);

protected:
    // The plug-in's connection, once the stems are known; its answer is the initialisation's.
    virtual int32_t connect() { return noError; }
    // The format's own set-up before the connection.
    virtual void prepareFormat() {}

private:
    const CEffectType* type_ = nullptr;
    EPlugIn_StemFormat inputStem_ = stemFormatMono;
    EPlugIn_StemFormat outputStem_ = stemFormatMono;
};

// An effect instance that takes MIDI: its port on the host's MIDI.
class CEffectProcessMIDI : public virtual CEffectProcess
{
public:
    // The library's MIDI set-up: noError when the host delivers MIDI.
    int32_t setUpMidi();
    MidiInterface* getMidiInterface() { return &midi_; }
    // To the port's enabled nodes.
    int32_t deliverMidi(int32_t kind, const MidiPacket& packet) override;

private:
    MidiInterface midi_;
};

} // namespace zevo::platform
