#pragma once

#include "platform/PlugInHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zevo::platform
{

class CEffectMIDIDirectDeliveryNode;

// A process's port to the host's MIDI: the nodes that receive its packets, and the transport values the
// host publishes with them.
class MidiInterface
{
public:
    MidiInterface() = default;
    MidiInterface(const MidiInterface&) = delete;
    MidiInterface& operator=(const MidiInterface&) = delete;

    double getTempo() const { return tempo_; }
    int64_t getSamplePosition() const { return samplePosition_; }
    void setTransport(double tempo, int64_t samplePosition);

    // Hands the packet to every enabled node, in the order they were made.
    void deliver(int32_t kind, const MidiPacket& packet);
    int32_t getNodeCount() const { return int32_t(nodes_.size()); }

private:
    friend class CEffectMIDIDirectDeliveryNode;

    std::vector<CEffectMIDIDirectDeliveryNode*> nodes_;
    double tempo_ = 0.0;
    int64_t samplePosition_ = 0;
};

// A receiver of MIDI packets on a process's port: the callback gets each packet with the context given
// when the node was made, while the node is enabled. The node leaves the port when it is destroyed.
class CEffectMIDIDirectDeliveryNode
{
public:
    using Callback = void (*)(int32_t kind, const MidiPacket& packet, void* context);

    CEffectMIDIDirectDeliveryNode(MidiInterface& port, std::string name, Callback callback, void* context);
    CEffectMIDIDirectDeliveryNode(const CEffectMIDIDirectDeliveryNode&) = delete;
    CEffectMIDIDirectDeliveryNode& operator=(const CEffectMIDIDirectDeliveryNode&) = delete;
    ~CEffectMIDIDirectDeliveryNode();

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    const std::string& getName() const { return name_; }
    void deliver(int32_t kind, const MidiPacket& packet);

private:
    MidiInterface& port_;
    std::string name_;
    Callback callback_;
    void* context_;
    bool enabled_ = false;
};

} // namespace zevo::platform
