/*
 * Passes MIDI packets from a port to the callbacks of the nodes registered on it. A node adds
 * itself to the port's list when it is made and removes itself when destroyed, so the port must
 * outlive its nodes. The list holds plain pointers and has no lock of its own.
 */
#include "platform/CEffectMIDIDirectDeliveryNode.h"

#include <algorithm>

namespace zevo::platform
{

void MidiInterface::setTransport(double tempo, int64_t samplePosition)
{
    tempo_ = tempo;
    samplePosition_ = samplePosition;
}

void MidiInterface::deliver(int32_t kind, const MidiPacket& packet)
{
    // A callback may delete a node: walk a snapshot and skip the ones that left.
    const std::vector<CEffectMIDIDirectDeliveryNode*> nodes = nodes_;
    for (CEffectMIDIDirectDeliveryNode* node : nodes)
        if (std::find(nodes_.begin(), nodes_.end(), node) != nodes_.end())
            node->deliver(kind, packet);
}

CEffectMIDIDirectDeliveryNode::CEffectMIDIDirectDeliveryNode(MidiInterface& port, std::string name,
                                                             Callback callback, void* context)
    : port_(port), name_(std::move(name)), callback_(callback), context_(context)
{
    port_.nodes_.push_back(this);
}

CEffectMIDIDirectDeliveryNode::~CEffectMIDIDirectDeliveryNode()
{
    std::erase(port_.nodes_, this);
}

void CEffectMIDIDirectDeliveryNode::deliver(int32_t kind, const MidiPacket& packet)
{
    // A node starts disabled, so its callback gets nothing until setEnabled(true).
    if (enabled_ && callback_)
        callback_(kind, packet, context_);
}

} // namespace zevo::platform
