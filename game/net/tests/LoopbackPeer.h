#pragma once
// A game server for tests: listens on 127.0.0.1 on an ephemeral port, is
// driven from the test's own thread (Pump), and speaks the frame protocol
// through a codec of its own (AES straight from mbedTLS), so that the
// transport's framing is checked against an independent reading of the
// wire. It records every frame, answers message 1 with message 2 and
// message 3 with message 4 (both adjustable), and sends pushes, raw bytes
// and faults on demand.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace loopback
{
using Bytes = std::vector<uint8_t>;

struct Frame
{
    uint16_t length = 0;
    uint8_t kind = 0;
    uint8_t sequence = 0;
    uint16_t checksum = 0;
    uint16_t id = 0;
    Bytes body; // plain
};

// The peer's codec: one frame from its plain body.
Bytes EncodeFrame(uint16_t id, uint8_t kind, uint8_t sequence, const Bytes& plain, const uint8_t* key);
// AES-128 ECB PKCS7 with the key.
Bytes Seal(const Bytes& plain, const uint8_t* key);
bool Open(const Bytes& sealed, const uint8_t* key, Bytes* plain);

struct Connection
{
    int fd = -1;
    Bytes pending;
    std::vector<Frame> frames;
    uint8_t key[16] = {};
    bool keyKnown = false;
    uint8_t guid[16] = {};
    int32_t receiveSequence = 0;
    int32_t sendSequence = 0;
    bool closed = false;
    bool bad = false; // the peer's own check of what arrived failed
    std::string badReason;
    // Writes the peer made in one piece (for batching checks).
    int32_t reads = 0;
};

class Peer
{
public:
    Peer();
    ~Peer();
    uint16_t get_Port() const { return m_Port; }

    // Accepts, reads and answers what has arrived; never blocks.
    void Pump();
    // Pumps along with `step` (the client's poll) until `done` or the
    // bound; true when done.
    bool RunUntil(const std::function<bool()>& done, const std::function<void()>& step, int maxMilliseconds = 3000);

    // Stable: connections never move once accepted.
    std::deque<Connection>& Connections() { return m_Connections; }
    Connection* Last() { return m_Connections.empty() ? nullptr : &m_Connections.back(); }

    void Send(Connection& c, uint16_t id, uint8_t kind, const Bytes& body);
    void SendRaw(Connection& c, const Bytes& bytes);
    // Next outgoing sequence without sending (for hand-made frames).
    uint8_t NextSequence(Connection& c);
    void CloseWrite(Connection& c);
    void Reset(Connection& c);
    void ShrinkReceiveBuffer(Connection& c);

    // Answers.
    bool acceptHandshake = true;
    bool answerHandshake = true;
    int32_t handshakeValue = 77;
    Bytes handshakeBodyOverride; // sent as message 2 when not empty
    bool answerReauth = true;
    uint8_t reauthRefused = 0;
    int32_t ticketA = 1234, ticketB = 5678;
    bool reading = true;
    // Called for every frame the peer takes (after the automatic answers).
    std::function<void(Connection&, const Frame&)> onFrame;

private:
    void Read(Connection& c);
    int m_Listener = -1;
    uint16_t m_Port = 0;
    std::deque<Connection> m_Connections;
};
} // namespace loopback
