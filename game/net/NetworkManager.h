#pragma once
// The process-wide connection manager: five channel slots (0-4), their
// endpoints, session tickets, pause flags and handshake values, the shared
// stream packets are built in, two send queues (A: the transport's own
// messages, never held; B: game requests, held while their channel is
// paused), a receive buffer per channel 1-4 and the event queue the pump
// takes one event a frame from. Main thread only: the connect is started
// here and finished by Poll, so message 1 is built on the main thread
// between packets.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "Runtime/Containers/basic_string.h"
#include "game/core/generic/Singleton.h"
#include "game/net/NetStream.h"
#include "game/net/PacketWriter.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class NetChannel;
class NetworkClient;
class NetworkListener;
class PacketReader;

enum NetEventType : int32_t
{
    kNetEventConnectResult = 0,
    kNetEventMessage = 1,
    kNetEventClosed = 3,
};

struct NetEvent
{
    int32_t type = kNetEventMessage;
    uint16_t messageId = 0;
    NetBytes body;
    bool flag = true;
    int32_t channel = 5;
};

struct SendItem
{
    int32_t kind = 14;
    uint16_t messageId = 0;
    NetBytes body;
    int32_t channel = 5;
};

struct SessionTicket
{
    int32_t a = 0;
    int32_t b = 0;
};

struct NetEndpoint
{
    core::string host;
    uint16_t port = 0;
};

// What a connect-result handler is given.
struct ConnectResult
{
    bool success = false;
    void* reference = nullptr; // left empty by the transport
    int32_t channel = 5;
    int32_t value = 0;
};

using ConnectResultHandler = std::function<void(const ConnectResult&)>;
// A channel's message handler: (message id, reader).
using NetMessageHandler = std::function<void(uint16_t, PacketReader&)>;
using NetCallback = std::function<void()>;

class NetworkManager : public Singleton<NetworkManager>
{
public:
    static constexpr int32_t kSlotCount = 5;

    NetworkManager();
    ~NetworkManager();

    // Builds or rebuilds all state: endpoints and queue B survive; channels
    // close; queue A, events, tickets, handshake values and pauses go. Finds
    // the live NetworkClient or makes one on an object of its own.
    void Initialize(NetworkListener* listener);
    bool get_IsInitialized() const { return m_Initialized; }

    void SetEndpoint(int32_t channel, const char* host, uint16_t port);
    // The address's first wire byte is the first dotted number.
    void SetEndpointIp(int32_t channel, uint32_t address, uint16_t port);
    static core::string IpToText(uint32_t address);
    bool TryGetEndpoint(int32_t channel, NetEndpoint* out) const;
    void SetEndpointAndConnect(const char* host, uint16_t port, ConnectResultHandler handler, int32_t channel);
    void ConnectChannel(ConnectResultHandler handler, int32_t channel);
    void CloseChannel(int32_t channel);
    void CloseAllChannels();
    bool IsChannelConnected(int32_t channel) const;
    int32_t GetHandshakeValue(int32_t channel) const;
    NetChannel* GetChannel(int32_t channel) const;

    // A packet over the shared stream (rewound). Fill and send it before
    // the next one is created.
    PacketWriter CreatePacket(uint16_t messageId, int32_t kind = 14);
    bool EnqueueSend(uint16_t messageId, int32_t kind, NetStream* stream, uint16_t length, int32_t queueFlag,
                     int32_t channel);
    void ClearQueueB() { m_QueueB.clear(); }
    int32_t get_QueueBCount() const { return static_cast<int32_t>(m_QueueB.size()); }
    int32_t get_QueueACount() const { return static_cast<int32_t>(m_QueueA.size()); }
    void PurgeQueueB(int32_t channel);

    // Finishes connects under way, reads channels 1-4, flushes queue A then
    // B, sends keep-alives; then hands out at most one event. Nothing a peer
    // sends raises out of it.
    bool Poll(float now, NetEvent* event);
    void ReceiveChannel(int32_t channel);
    bool FlushQueueA() { return Flush(m_QueueA, false); }
    bool FlushQueueB() { return Flush(m_QueueB, true); }
    void SendKeepAlive(float now);
    // The connect completion of the channel in the slot.
    void OnConnected(int32_t channel);

    // Type 3 also empties the slot (without closing what it held).
    void PostEvent(int32_t type, bool flag, int32_t channel);
    void PostMessage(int32_t channel, NetBytes body, uint16_t messageId);
    int32_t get_EventCount() const { return static_cast<int32_t>(m_Events.size()); }

    bool IsChannelPaused(int32_t channel) const;
    void SetChannelPaused(int32_t channel, bool paused);
    void SetSessionTicket(int32_t channel, int32_t a, int32_t b);
    bool TryGetSessionTicket(int32_t channel, SessionTicket* out) const;
    void ArmProbe(int32_t channel);
    void SendResumeProbe(int32_t channel, float now);
    bool IsProbePending(int32_t channel) const;
    float GetProbeTime(int32_t channel) const;
    void ClearProbe(int32_t channel);

    void SetChannel1Handler(NetMessageHandler handler);
    void SetChannel2Handler(NetMessageHandler handler);
    void SetChannel3Handler(NetMessageHandler handler);
    void SetChannel4Handler(NetMessageHandler handler);
    void DispatchToHandler(uint16_t messageId, int32_t channel, PacketReader& reader);
    void ScheduleCallback(NetCallback callback, float delaySeconds);
    NetworkClient* get_Client() const;

    // The first address of the host as text; the empty text (and an error
    // line) when it cannot be resolved.
    static core::string ResolveHost(const char* host);
    // The decimal id for channels 1-4.
    static bool GetMessageName(int32_t channel, uint16_t messageId, core::string* out);

private:
    bool Flush(std::deque<SendItem>& queue, bool holdPaused);
    void FinishConnect(int32_t channel);
    void CloseWithEvent(int32_t channel);
    void DropQueueA(int32_t channel);
    static bool ValidSlot(int32_t channel) { return channel >= 0 && channel < kSlotCount; }

    bool m_Initialized = false;
    std::unique_ptr<NetChannel> m_Channels[kSlotCount];
    std::unique_ptr<NetStream> m_Shared;
    std::unique_ptr<NetStream> m_Receive[kSlotCount];
    std::deque<SendItem> m_QueueA;
    std::deque<SendItem> m_QueueB;
    std::deque<NetEvent> m_Events;
    bool m_Paused[kSlotCount] = {};
    int32_t m_Handshake[kSlotCount] = {};
    std::map<int32_t, SessionTicket> m_Tickets;
    std::map<int32_t, NetEndpoint> m_Endpoints;
    sys::Ref<sys::Object> m_Client; // the NetworkClient component
};
} // namespace game
