#pragma once
// One TCP connection to the game server in one channel slot: the socket,
// the per-direction sequence counters, the channel's own cipher and session
// key, the connection state, the keep-alive mark and the resume-probe
// fields. It frames one outgoing body and cuts one incoming frame; it knows
// nothing of queues, events or message meanings. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "game/net/NetFrame.h"
#include "game/net/NetStream.h"

namespace sys
{
class TcpClient;
}

namespace game
{
class PayloadCipher;
struct SendItem;

enum NetChannelState : uint32_t
{
    kChannelNotConnected = 0,
    kChannelConnected = 2, // handshake sent
    kChannelReady = 3,     // handshake accepted
};

// What one cut gave.
enum class NetFrameResult
{
    kIncomplete,      // wait for more bytes; counters untouched
    kDelivered,       // body holds the plain body
    kHeaderOnly,      // a frame without a body: consumed, not delivered
    kBadChecksum,     // skipped by its length
    kBadSequence,     // the counters are out of step: the channel must close
    kBadLength,       // a length below 8: the channel must close
    kUndecipherable,  // a kind-13 body that does not decipher: close
};

struct NetFrameRead
{
    NetFrameHeader header;
    int32_t expectedSequence = 0;
    uint16_t computedChecksum = 0;
    NetBytes body;
};

class NetChannel
{
public:
    NetChannel();
    ~NetChannel();
    NetChannel(const NetChannel&) = delete;
    NetChannel& operator=(const NetChannel&) = delete;

    // A fresh cipher (new random key), a new client of the family, both
    // counters 0; state stays 0.
    void Open(uint32_t channelNumber, int addressFamily);
    // The connect finished: counters 0, 1000 ms send and receive time-outs,
    // state 2.
    void Start();
    // Shuts the socket down and closes it; drops client and cipher (the key
    // is wiped); state and counters 0. Keep-alive and probe fields stay.
    void Close();
    // False without a client; a quiet socket is alive; a readable one is
    // alive while a byte can be peeked.
    bool IsAlive() const;
    bool get_IsConnected() const;

    // Frames the body at `offset` of `stream` (header included) and advances
    // the send counter; returns the frame length.
    size_t WritePayload(const SendItem& item, NetStream* stream, size_t offset);
    NetFrameResult ReadFrame(const uint8_t* bytes, size_t held, NetFrameRead* out);

    int32_t NextSendSequence() { return m_SendSequence = NextSequence(m_SendSequence); }
    int32_t NextReceiveSequence() { return m_ReceiveSequence = NextSequence(m_ReceiveSequence); }

    const uint8_t* GetKey() const;
    sys::TcpClient* get_Client() const { return m_Client.get(); }
    uint32_t get_ChannelNumber() const { return m_ChannelNumber; }
    uint32_t get_State() const { return m_State; }
    void set_State(uint32_t state) { m_State = state; }
    int32_t get_SendSequence() const { return m_SendSequence; }
    int32_t get_ReceiveSequence() const { return m_ReceiveSequence; }
    float get_KeepAliveMark() const { return m_KeepAliveMark; }
    void set_KeepAliveMark(float mark) { m_KeepAliveMark = mark; }
    void ResetKeepAlive(float now);
    bool get_ProbeArmed() const { return m_ProbeArmed; }
    void set_ProbeArmed(bool armed) { m_ProbeArmed = armed; }
    float get_ProbeTime() const { return m_ProbeTime; }
    void set_ProbeTime(float time) { m_ProbeTime = time; }

private:
    std::unique_ptr<sys::TcpClient> m_Client;
    uint32_t m_ChannelNumber = 5;
    int32_t m_SendSequence = 0;
    int32_t m_ReceiveSequence = 0;
    std::unique_ptr<PayloadCipher> m_Cipher;
    uint32_t m_State = kChannelNotConnected;
    float m_KeepAliveMark = 0.0f;
    bool m_ProbeArmed = false;
    float m_ProbeTime = 0.0f;
};
} // namespace game
