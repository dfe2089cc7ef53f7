/*
 * Holds the library side of an effect instance: its controls, registered chunks, stems and MIDI
 * port. A control change from the host only stores the value, while one from the plug-in is also
 * reported to the host services. Initialisation fixes the stems before the format and the plug-in
 * set themselves up.
 */
#include "platform/CProcess.h"

#include "platform/CEffectType.h"
#include "platform/PlugInLibrary.h"

namespace zevo::platform
{

CProcess::CProcess() = default;

CProcess::~CProcess() = default;

int32_t CProcess::getControlCount(int16_t& count)
{
    count = int16_t(controls_.size());
    return noError;
}

int32_t CProcess::getProgramCount(int32_t& count)
{
    count = 0;
    return noError;
}

int32_t CProcess::offerDragFlavor(int32_t, const char*, bool& accepted)
{
    accepted = false;
    return noError;
}

void CProcess::addControl(std::unique_ptr<CProcessControl> control)
{
    // A null control is dropped and uses up no id, so the next one added takes that position.
    if (control)
        controls_.push_back(std::move(control));
}

CProcessControl* CProcess::getLibraryControl(int32_t controlId) const
{
    // With three controls, id 3 reads slot 2, while ids 0 and 4 give null.
    if (controlId < 1 || controlId > int32_t(controls_.size()))
        return nullptr;
    return controls_[size_t(controlId - 1)].get();
}

int32_t CProcess::updateControlValue(int32_t controlId, int32_t value)
{
    // An unknown id changes nothing and still answers noError.
    if (CProcessControl* control = getLibraryControl(controlId))
        control->setValue(value);
    return noError;
}

void CProcess::setControlValue(int32_t controlId, int32_t value)
{
    if (CProcessControl* control = getLibraryControl(controlId))
        control->setValue(value);
    // The host is told even when no control has this id.
    getServices().controlValueSet(controlId, value);
}

void CProcess::touchControl(int32_t controlId)
{
    getServices().controlTouched(controlId);
}

void CProcess::releaseControl(int32_t controlId)
{
    getServices().controlReleased(controlId);
}

void CProcess::registerChunk(uint32_t type, const std::string& name, int32_t value)
{
    chunks_.push_back({type, name, value});
}

HostServices& CProcess::getServices()
{
    return PlugInLibrary::instance().services();
}

int32_t CEffectProcess::initialize(const CEffectType& type)
{
    type_ = &type;
    inputStem_ = EPlugIn_StemFormat(type.getInputStem());
    outputStem_ = EPlugIn_StemFormat(type.getOutputStem());
    // The offline format sizes its connectors from the stems, so those are set first; connect runs
    // last and finds the connectors ready.
    prepareFormat();
    return connect();
}

int32_t CEffectProcess::channelCount(int32_t stem)
{
    switch (stem)
    {
    case stemFormatMono:
        return 1;
    case stemFormatStereo:
        return 2;
    default:
        return 0;
    }
}

int32_t CEffectProcessMIDI::setUpMidi()
{
    return getServices().offersMidi() ? noError : errorUnsupported;
}

int32_t CEffectProcessMIDI::deliverMidi(int32_t kind, const MidiPacket& packet)
{
    midi_.deliver(kind, packet);
    return noError;
}

} // namespace zevo::platform
