#include "game/net/NetProtocol.h"

#include "game/core/base/AppHooks.h"
#include "game/net/NetworkManager.h"
#include "game/net/PacketReader.h"
#include "game/net/PendingRequests.h"

namespace game
{
bool NetProtocol::BeginRequest(int32_t channel, uint16_t requestId, NetRegistration registration, bool wait,
                               NetResult* refused)
{
    switch (registration)
    {
        case NetRegistration::kRefuse:
            if (!PendingRequests::TryAddOn(channel, requestId))
            {
                *refused = NetResult::AlreadyPending();
                return false;
            }
            break;
        case NetRegistration::kIgnoreRefusal:
            PendingRequests::TryAddOn(channel, requestId);
            break;
        case NetRegistration::kAskFirst:
            if (PendingRequests::ContainsOn(channel, requestId))
            {
                *refused = NetResult::AlreadyPending();
                return false;
            }
            PendingRequests::TryAddOn(channel, requestId);
            break;
        case NetRegistration::kNone:
            return true;
    }
    if (wait)
        HookWaitSetWaiting(true, nullptr, false);
    return true;
}

PacketWriter NetProtocol::CreatePacket(uint16_t requestId, int32_t kind)
{
    return NetworkManager::get_Instance()->CreatePacket(requestId, kind);
}

NetResult NetProtocol::SendRequest(PacketWriter& packet, int32_t channel)
{
    return packet.SendOnChannel(channel, 0) ? NetResult::Ok() : NetResult::SendFailed();
}

bool NetProtocol::BeginResponse(int32_t channel, uint16_t responseId, bool guarded, bool wait)
{
    const uint16_t requestId = static_cast<uint16_t>(responseId - 1);
    if (guarded && !PendingRequests::ContainsOn(channel, requestId))
        return false;
    PendingRequests::RemoveOn(channel, requestId);
    if (wait)
        HookWaitSetWaiting(false, nullptr, false);
    return true;
}
} // namespace game
