#include "game/net/NetworkManager.h"

#include <cstring>
#include <string>
#include <vector>

#include "game/core/base/GameLog.h"
#include "game/net/NetChannel.h"
#include "game/net/NetConfig.h"
#include "game/net/NetworkClient.h"
#include "game/net/PacketReader.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/Sockets.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Object.h"

namespace game
{
namespace
{
sys::Object* I(int32_t value)
{
    return sys::Box<int32_t>(value);
}

sys::Object* S(const char* text)
{
    return sys::String::NewUTF8(text);
}

// "7011, 7013" for a log line.
core::string IdList(const std::vector<uint16_t>& ids)
{
    core::string text;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (i > 0)
            text += ", ";
        text += std::to_string(ids[i]).c_str();
    }
    return text;
}
} // namespace

NetworkManager::NetworkManager() = default;

NetworkManager::~NetworkManager()
{
    CloseAllChannels();
}

void NetworkManager::Initialize(NetworkListener* listener)
{
    for (auto& slot : m_Channels)
    {
        if (slot)
            slot->Close();
        slot.reset();
    }
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        m_Paused[i] = false;
        m_Handshake[i] = 0;
    }
    m_Tickets.clear();
    m_Events.clear();

    NetworkClient* client = BrumeEngine::Object::FindObjectOfType<NetworkClient>();
    if (client == nullptr)
    {
        sys::Ref<BrumeEngine::GameObject> holder = BrumeEngine::GameObject::Create(sys::String::NewUTF8("NetworkClient"));
        client = holder->AddComponent<NetworkClient>();
        BrumeEngine::Object::DontDestroyOnLoad(holder.Get());
        client->Init(this, listener);
    }
    m_Client = client;

    m_Shared.reset(new NetStream(NetConfig::kBufferSize));
    for (int32_t i = 0; i < kSlotCount; ++i)
        m_Receive[i].reset(i == 0 ? nullptr : new NetStream(NetConfig::kBufferSize));
    m_QueueA.clear();
    m_Initialized = true;
}

NetworkClient* NetworkManager::get_Client() const
{
    NetworkClient* client = static_cast<NetworkClient*>(m_Client.Get());
    return BrumeEngine::Object::IsAlive(client) ? client : nullptr;
}

void NetworkManager::SetEndpoint(int32_t channel, const char* host, uint16_t port)
{
    const bool replaced = m_Endpoints.count(channel) != 0;
    m_Endpoints[channel] = NetEndpoint{core::string(host != nullptr ? host : ""), port};
    GameLog::InfoFormat(replaced ? "[Net] endpoint of channel {0} replaced: {1}:{2}" : "[Net] endpoint of channel {0}: {1}:{2}",
                        {I(channel), S(host != nullptr ? host : ""), I(port)});
}

core::string NetworkManager::IpToText(uint32_t address)
{
    const std::string text = std::to_string(address & 0xFF) + "." + std::to_string(address >> 8 & 0xFF) + "." +
                             std::to_string(address >> 16 & 0xFF) + "." + std::to_string(address >> 24 & 0xFF);
    return core::string(text.c_str(), text.size());
}

void NetworkManager::SetEndpointIp(int32_t channel, uint32_t address, uint16_t port)
{
    SetEndpoint(channel, IpToText(address).c_str(), port);
}

bool NetworkManager::TryGetEndpoint(int32_t channel, NetEndpoint* out) const
{
    auto found = m_Endpoints.find(channel);
    if (found == m_Endpoints.end())
        return false;
    *out = found->second;
    return true;
}

void NetworkManager::SetEndpointAndConnect(const char* host, uint16_t port, ConnectResultHandler handler, int32_t channel)
{
    SetEndpoint(channel, host, port);
    ConnectChannel(std::move(handler), channel);
}

NetChannel* NetworkManager::GetChannel(int32_t channel) const
{
    return ValidSlot(channel) ? m_Channels[channel].get() : nullptr;
}

void NetworkManager::DropQueueA(int32_t channel)
{
    std::vector<uint16_t> dropped;
    for (auto it = m_QueueA.begin(); it != m_QueueA.end();)
    {
        if (it->channel == channel)
        {
            dropped.push_back(it->messageId);
            it = m_QueueA.erase(it);
        }
        else
            ++it;
    }
    if (!dropped.empty())
        GameLog::WarningFormat("[Net] channel {0}: dropped the old connection's queued messages {1}",
                               {I(channel), S(IdList(dropped).c_str())});
}

void NetworkManager::PurgeQueueB(int32_t channel)
{
    std::vector<uint16_t> dropped;
    for (auto it = m_QueueB.begin(); it != m_QueueB.end();)
    {
        if (it->channel == channel)
        {
            dropped.push_back(it->messageId);
            it = m_QueueB.erase(it);
        }
        else
            ++it;
    }
    if (!dropped.empty())
        GameLog::WarningFormat("[Net] channel {0}: dropped queued requests {1}",
                               {I(channel), S(IdList(dropped).c_str())});
}

void NetworkManager::ConnectChannel(ConnectResultHandler handler, int32_t channel)
{
    if (!ValidSlot(channel) || !m_Initialized)
    {
        GameLog::ErrorFormat("[Net] connect of channel {0} refused: no such slot or not initialised", {I(channel)});
        return;
    }
    PurgeQueueB(channel);
    if (m_Channels[channel])
    {
        CloseChannel(channel);
        GameLog::ErrorFormat("[Net] channel {0} was still held; closed it before connecting again", {I(channel)});
    }
    NetEndpoint endpoint;
    if (!TryGetEndpoint(channel, &endpoint))
    {
        GameLog::ErrorFormat("[Net] channel {0} has no endpoint", {I(channel)});
        return;
    }
    GameLog::InfoFormat("[Net] connecting channel {0} to {1}:{2}",
                        {I(channel), S(endpoint.host.c_str()), I(endpoint.port)});
    m_Channels[channel].reset();
    if (handler)
        if (NetworkClient* client = get_Client())
            client->SetConnectHandler(std::move(handler));
    // The slot's new connection starts clean: nothing of the old one is
    // read in front of its frames or sent before its message 1.
    if (m_Receive[channel])
        m_Receive[channel]->Rewind();
    DropQueueA(channel);

    std::vector<sys::IpAddress> addresses;
    std::string error;
    sys::IpAddress literal;
    if (sys::IpAddress::Parse(endpoint.host.c_str(), &literal))
        addresses.push_back(literal);
    else if (!sys::GetHostResolver()->Resolve(endpoint.host.c_str(), &addresses, &error))
        addresses.clear();
    else if (addresses.empty())
        error = "no address";
    bool started = false;
    if (!addresses.empty())
    {
        m_Channels[channel].reset(new NetChannel());
        m_Channels[channel]->Open(static_cast<uint32_t>(channel), addresses[0].family);
        started = m_Channels[channel]->get_Client()->BeginConnect(addresses, endpoint.port, &error);
    }
    if (!started)
    {
        GameLog::ErrorFormat("[Net] connect of channel {0} failed: {1}", {I(channel), S(error.c_str())});
        CloseChannel(channel);
        PostEvent(kNetEventConnectResult, false, channel);
    }
}

void NetworkManager::FinishConnect(int32_t channel)
{
    NetChannel* held = m_Channels[channel].get();
    if (held == nullptr || held->get_State() != kChannelNotConnected || held->get_Client() == nullptr ||
        held->get_IsConnected())
        return;
    std::string error;
    const auto state = held->get_Client()->PollConnect(&error);
    if (state == sys::TcpClient::kConnectPending)
        return;
    if (state == sys::TcpClient::kConnectFailed)
    {
        GameLog::ErrorFormat("[Net] connect of channel {0} failed: {1}", {I(channel), S(error.c_str())});
        held->Close();
        PostEvent(kNetEventConnectResult, false, channel);
        return;
    }
    OnConnected(channel);
}

void NetworkManager::OnConnected(int32_t channel)
{
    NetChannel* held = GetChannel(channel);
    if (held == nullptr)
        return;
    if (!held->get_IsConnected())
    {
        held->Close();
        PostEvent(kNetEventConnectResult, false, channel);
        return;
    }
    uint8_t identifier[16];
    if (!NetConfig::GetClientIdentifierBytes(identifier))
    {
        GameLog::ErrorFormat("[Net] channel {0}: the client identifier is no GUID; connect abandoned", {I(channel)});
        held->Close();
        PostEvent(kNetEventConnectResult, false, channel);
        return;
    }
    GameLog::InfoFormat("[Net] channel {0} connected", {I(channel)});
    held->Start();
    PacketWriter hello = CreatePacket(1, kFramePlain);
    hello.WriteGuidBytes(identifier);
    hello.WriteByte(0);
    hello.WriteRaw(held->GetKey(), 16);
    hello.SendOnChannel(channel, 1);
}

bool NetworkManager::IsChannelConnected(int32_t channel) const
{
    NetChannel* held = GetChannel(channel);
    return held != nullptr && held->get_IsConnected();
}

int32_t NetworkManager::GetHandshakeValue(int32_t channel) const
{
    return ValidSlot(channel) ? m_Handshake[channel] : 0;
}

void NetworkManager::CloseChannel(int32_t channel)
{
    GameLog::InfoFormat("[Net] closing channel {0}", {I(channel)});
    if (!ValidSlot(channel) || !m_Channels[channel])
        return;
    m_Channels[channel]->Close();
    m_Channels[channel].reset();
}

void NetworkManager::CloseAllChannels()
{
    for (auto& slot : m_Channels)
    {
        if (slot)
            slot->Close();
        slot.reset();
    }
}

void NetworkManager::CloseWithEvent(int32_t channel)
{
    if (m_Channels[channel])
        m_Channels[channel]->Close();
    if (m_Receive[channel])
        m_Receive[channel]->Rewind();
    PostEvent(kNetEventClosed, false, channel);
}

PacketWriter NetworkManager::CreatePacket(uint16_t messageId, int32_t kind)
{
    return PacketWriter(this, m_Shared.get(), messageId, kind);
}

bool NetworkManager::EnqueueSend(uint16_t messageId, int32_t kind, NetStream* stream, uint16_t length,
                                 int32_t queueFlag, int32_t channel)
{
    SendItem item;
    item.kind = kind;
    item.messageId = messageId;
    item.channel = channel;
    item.body.resize_uninitialized(length);
    if (length > 0)
        std::memcpy(item.body.data(), stream->Data(), length);
    ((queueFlag & 1) != 0 ? m_QueueA : m_QueueB).push_back(std::move(item));
    return true;
}

void NetworkManager::PostEvent(int32_t type, bool flag, int32_t channel)
{
    NetEvent event;
    event.type = type;
    event.flag = flag;
    event.channel = channel;
    m_Events.push_back(std::move(event));
    // The slot empties; whatever it held is finished with it.
    if (type == kNetEventClosed && ValidSlot(channel))
        m_Channels[channel].reset();
}

void NetworkManager::PostMessage(int32_t channel, NetBytes body, uint16_t messageId)
{
    NetEvent event;
    event.type = kNetEventMessage;
    event.channel = channel;
    event.messageId = messageId;
    event.body = std::move(body);
    m_Events.push_back(std::move(event));
}

bool NetworkManager::Poll(float now, NetEvent* event)
{
    if (!m_Initialized)
        return false;
    for (int32_t channel = 0; channel < kSlotCount; ++channel)
        FinishConnect(channel);
    for (int32_t channel = 1; channel < kSlotCount; ++channel)
        ReceiveChannel(channel);
    FlushQueueA();
    FlushQueueB();
    SendKeepAlive(now);
    if (m_Events.empty())
        return false;
    *event = std::move(m_Events.front());
    m_Events.pop_front();
    return true;
}

void NetworkManager::ReceiveChannel(int32_t channel)
{
    NetChannel* held = GetChannel(channel);
    if (held == nullptr || held->get_Client() == nullptr || !held->get_IsConnected() ||
        (held->get_State() != kChannelConnected && held->get_State() != kChannelReady))
        return;
    if (!held->IsAlive())
    {
        GameLog::WarningFormat("[Net] channel {0}: the server closed the connection", {I(channel)});
        CloseWithEvent(channel);
        return;
    }
    sys::TcpClient* client = held->get_Client();
    const int32_t available = client->Available();
    if (available <= 0)
        return;
    NetStream& buffer = *m_Receive[channel];
    const size_t before = buffer.get_Position();
    uint8_t* into = buffer.Extend(static_cast<size_t>(available));
    const int32_t got = client->Read(into, available);
    if (got < 1)
    {
        buffer.set_Position(before);
        return;
    }
    const size_t held_ = before + static_cast<size_t>(got);
    buffer.set_Position(held_);

    size_t consumed = 0;
    NetFrameRead frame;
    for (;;)
    {
        const NetFrameResult result = held->ReadFrame(buffer.Data() + consumed, held_ - consumed, &frame);
        if (result == NetFrameResult::kIncomplete)
            break;
        const NetFrameHeader& header = frame.header;
        switch (result)
        {
            case NetFrameResult::kBadLength:
                GameLog::ErrorFormat("[Net] channel {0}: frame length {1} is shorter than a header; closing",
                                     {I(channel), I(header.length)});
                CloseWithEvent(channel);
                return;
            case NetFrameResult::kBadSequence:
                GameLog::ErrorFormat("[Net] channel {0}: sequence {1} received, {2} expected; closing",
                                     {I(channel), I(header.sequence), I(frame.expectedSequence)});
                CloseWithEvent(channel);
                return;
            case NetFrameResult::kUndecipherable:
                GameLog::ErrorFormat("[Net] channel {0}: message {1} ({2} bytes) could not be deciphered; closing",
                                     {I(channel), I(header.messageId), I(header.length - NetConfig::kHeaderSize)});
                CloseWithEvent(channel);
                return;
            case NetFrameResult::kBadChecksum:
                GameLog::ErrorFormat("[Net] channel {0}: message {1} skipped: checksum {2} computed, {3} received",
                                     {I(channel), I(header.messageId), I(frame.computedChecksum), I(header.checksum)});
                break;
            case NetFrameResult::kHeaderOnly:
                break;
            case NetFrameResult::kDelivered:
                if (header.messageId == 2)
                {
                    bool accepted = false;
                    int32_t value = 0;
                    if (frame.body.size() >= 5)
                    {
                        PacketReader reply(frame.body.data(), frame.body.size());
                        value = reply.ReadInt32();
                        accepted = reply.ReadBool();
                    }
                    else
                        GameLog::ErrorFormat("[Net] channel {0}: handshake reply of {1} bytes is too short",
                                             {I(channel), I(static_cast<int32_t>(frame.body.size()))});
                    if (!accepted)
                    {
                        GameLog::ErrorFormat("[Net] channel {0}: handshake refused", {I(channel)});
                        CloseWithEvent(channel);
                        return;
                    }
                    m_Handshake[channel] = value;
                    held->set_State(kChannelReady);
                    PostEvent(kNetEventConnectResult, true, channel);
                }
                else
                    PostMessage(channel, std::move(frame.body), header.messageId);
                break;
            case NetFrameResult::kIncomplete:
                break;
        }
        consumed += header.length;
    }
    const size_t rest = held_ - consumed;
    if (consumed > 0 && rest > 0)
        std::memmove(buffer.Data(), buffer.Data() + consumed, rest);
    buffer.set_Position(rest);
}

bool NetworkManager::Flush(std::deque<SendItem>& queue, bool holdPaused)
{
    if (queue.empty())
        return false;
    m_Shared->Rewind();
    size_t offset = 0;
    int32_t batch = -1;
    std::vector<uint16_t> framed;
    // Items of other channels, and of channels that cannot send yet, keep
    // their places: each channel's requests leave in the order they came.
    for (auto it = queue.begin(); it != queue.end();)
    {
        NetChannel* held = GetChannel(it->channel);
        const bool ready = held != nullptr && held->get_State() != kChannelNotConnected &&
                           !(holdPaused && m_Paused[it->channel]);
        if (!ready || (batch >= 0 && batch != it->channel))
        {
            ++it;
            continue;
        }
        offset += held->WritePayload(*it, m_Shared.get(), offset);
        batch = it->channel;
        framed.push_back(it->messageId);
        it = queue.erase(it);
    }
    if (batch < 0)
        return false;
    NetChannel* target = m_Channels[batch].get();
    std::string error;
    if (!target->get_Client()->WriteAll(m_Shared->Data(), offset, &error))
    {
        GameLog::ErrorFormat("[Net] channel {0}: write failed ({1}); messages {2} not sent",
                             {I(batch), S(error.c_str()), S(IdList(framed).c_str())});
        CloseChannel(batch);
        PostEvent(kNetEventClosed, false, batch);
        return false;
    }
    return true;
}

void NetworkManager::SendKeepAlive(float now)
{
    for (int32_t channel = 1; channel < kSlotCount; ++channel)
    {
        NetChannel* held = GetChannel(channel);
        if (held == nullptr || held->get_State() == kChannelNotConnected || m_Paused[channel])
            continue;
        if (held->get_KeepAliveMark() <= 0.0f)
            held->ResetKeepAlive(now);
        else if (held->get_KeepAliveMark() < now)
        {
            GameLog::InfoFormat("[Net] keep-alive on channel {0}", {I(channel)});
            CreatePacket(5, kFramePlain).SendOnChannel(channel, 1);
            held->ResetKeepAlive(now);
        }
    }
}

bool NetworkManager::IsChannelPaused(int32_t channel) const
{
    return ValidSlot(channel) && m_Paused[channel];
}

void NetworkManager::SetChannelPaused(int32_t channel, bool paused)
{
    if (ValidSlot(channel))
        m_Paused[channel] = paused;
}

void NetworkManager::SetSessionTicket(int32_t channel, int32_t a, int32_t b)
{
    m_Tickets[channel] = SessionTicket{a, b};
}

bool NetworkManager::TryGetSessionTicket(int32_t channel, SessionTicket* out) const
{
    auto found = m_Tickets.find(channel);
    if (found == m_Tickets.end())
        return false;
    *out = found->second;
    return true;
}

void NetworkManager::ArmProbe(int32_t channel)
{
    NetChannel* held = GetChannel(channel);
    if (held != nullptr && held->get_IsConnected() && !held->get_ProbeArmed())
        held->set_ProbeArmed(true);
}

void NetworkManager::SendResumeProbe(int32_t channel, float now)
{
    NetChannel* held = GetChannel(channel);
    if (held == nullptr || !held->get_IsConnected() || !held->get_ProbeArmed())
        return;
    held->set_ProbeTime(now);
    if (channel >= 1 && channel <= 4)
    {
        PacketWriter probe = CreatePacket(8, kFramePlain);
        probe.WriteByte(channel);
        probe.SendOnChannel(channel, 1);
    }
}

bool NetworkManager::IsProbePending(int32_t channel) const
{
    NetChannel* held = GetChannel(channel);
    return held != nullptr && held->get_IsConnected() && held->get_ProbeArmed();
}

float NetworkManager::GetProbeTime(int32_t channel) const
{
    NetChannel* held = GetChannel(channel);
    return held != nullptr && held->get_IsConnected() ? held->get_ProbeTime() : 0.0f;
}

void NetworkManager::ClearProbe(int32_t channel)
{
    NetChannel* held = GetChannel(channel);
    if (held == nullptr || !held->get_IsConnected())
        return;
    held->set_ProbeArmed(false);
    held->set_ProbeTime(0.0f);
}

void NetworkManager::SetChannel1Handler(NetMessageHandler handler)
{
    if (NetworkClient* client = get_Client())
        client->SetChannel1Handler(std::move(handler));
}

void NetworkManager::SetChannel2Handler(NetMessageHandler handler)
{
    if (NetworkClient* client = get_Client())
        client->SetChannel2Handler(std::move(handler));
}

void NetworkManager::SetChannel3Handler(NetMessageHandler handler)
{
    if (NetworkClient* client = get_Client())
        client->SetChannel3Handler(std::move(handler));
}

void NetworkManager::SetChannel4Handler(NetMessageHandler handler)
{
    if (NetworkClient* client = get_Client())
        client->SetChannel4Handler(std::move(handler));
}

void NetworkManager::DispatchToHandler(uint16_t messageId, int32_t channel, PacketReader& reader)
{
    if (NetworkClient* client = get_Client())
        client->OnChannelMessage(messageId, channel, reader);
}

void NetworkManager::ScheduleCallback(NetCallback callback, float delaySeconds)
{
    if (NetworkClient* client = get_Client())
        client->InvokeLater(std::move(callback), delaySeconds);
}

core::string NetworkManager::ResolveHost(const char* host)
{
    std::vector<sys::IpAddress> addresses;
    std::string error;
    if (!sys::GetHostResolver()->Resolve(host != nullptr ? host : "", &addresses, &error))
    {
        GameLog::ErrorFormat("[Net] {0} could not be resolved: {1}", {S(host != nullptr ? host : ""), S(error.c_str())});
        return core::string();
    }
    if (addresses.empty())
        return core::string();
    const std::string text = addresses[0].ToString();
    return core::string(text.c_str(), text.size());
}

bool NetworkManager::GetMessageName(int32_t channel, uint16_t messageId, core::string* out)
{
    if (channel < 1 || channel > 4)
    {
        *out = "unknown channel";
        return false;
    }
    *out = std::to_string(messageId).c_str();
    return true;
}
} // namespace game
