// The manager and the pump against a LoopbackPeer on 127.0.0.1: the
// handshake, the three kinds both ways, split and joined writes, the send
// queues, keep-alive on the fake clock, connect failures and a second
// Initialize.
#include <random>

#include "game/net/tests/NetFixture.h"
#include "platform/scripting-runtime/Sockets.h"

namespace nettests
{
namespace
{
class TransportTest : public NetFixture
{
};

size_t FramesWithId(const loopback::Connection& c, uint16_t id)
{
    size_t count = 0;
    for (const auto& f : c.frames)
        count += f.id == id;
    return count;
}

TEST_F(TransportTest, NoEndpointOnlyLogs)
{
    Manager()->ConnectChannel(nullptr, 0);
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(nullptr, Manager()->GetChannel(0));
    EXPECT_EQ(1, LogCount("channel 0 has no endpoint"));
}

TEST_F(TransportTest, HandshakeSendsIdentifierAndKeyThenOneConnectResult)
{
    loopback::Connection* c = Connect(1);
    ASSERT_NE(nullptr, c);
    ASSERT_GE(c->frames.size(), 1u);
    const loopback::Frame& hello = c->frames[0];
    EXPECT_EQ(1, hello.id);
    EXPECT_EQ(14, hello.kind);
    EXPECT_EQ(1, hello.sequence);
    ASSERT_EQ(33u, hello.body.size());
    const Bytes guid = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                        0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(guid, Bytes(hello.body.begin(), hello.body.begin() + 16));
    EXPECT_EQ(0, hello.body[16]);
    game::NetChannel* channel = Manager()->GetChannel(1);
    ASSERT_NE(nullptr, channel);
    EXPECT_EQ(Bytes(channel->GetKey(), channel->GetKey() + 16), Bytes(hello.body.begin() + 17, hello.body.end()));
    EXPECT_EQ(game::kChannelReady, channel->get_State());
    EXPECT_EQ(77, Manager()->GetHandshakeValue(1));
    for (int i = 0; i < 5; ++i)
        Step();
    ASSERT_EQ(1u, results.size());
    EXPECT_TRUE(results[0].success);
    EXPECT_EQ(1, results[0].channel);
    EXPECT_TRUE(received.empty()); // message 2 never reaches a handler
    EXPECT_FALSE(c->bad) << c->badReason;
    // The key is never logged, in any form.
    const std::string hex = game::PayloadCipher::BytesToHex(channel->GetKey(), 16).c_str();
    EXPECT_EQ(std::string::npos, LogText().find(hex));
}

TEST_F(TransportTest, KindsBothWays)
{
    loopback::Connection* c = Connect(1);
    ASSERT_NE(nullptr, c);
    const struct
    {
        uint8_t kind;
        Bytes body;
    } kRows[] = {{13, {1, 2, 3}}, {14, {4, 5}}, {25, {6, 7, 8, 9}}, {13, Bytes(16, 0xAA)}, {14, {}}};
    for (const auto& row : kRows)
    {
        peer.Send(*c, 7100 + row.kind, row.kind, row.body);
        game::PacketWriter packet = Manager()->CreatePacket(7000 + row.kind, row.kind);
        packet.WriteRaw(row.body.data(), row.body.size());
        ASSERT_TRUE(packet.SendOnChannel1(0));
    }
    // The empty-bodied push is consumed, not delivered.
    ASSERT_TRUE(RunUntil([&] { return received.size() == 4 && FramesWithId(*c, 7014) == 2; }));
    size_t next = 0;
    for (const auto& row : kRows)
    {
        if (row.body.empty())
            continue;
        EXPECT_EQ(7100 + row.kind, received[next].id);
        EXPECT_EQ(row.body, received[next].body);
        ++next;
    }
    std::vector<loopback::Frame> sent;
    for (const auto& f : c->frames)
        if (f.id >= 7000 && f.id < 7100)
            sent.push_back(f);
    ASSERT_EQ(5u, sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
    {
        EXPECT_EQ(kRows[i].kind, sent[i].kind);
        EXPECT_EQ(kRows[i].body, sent[i].body);
    }
    EXPECT_FALSE(c->bad) << c->badReason;
}

TEST_F(TransportTest, SeededSplitsAndJoinsDeliverEachFrameOnceInOrder)
{
    loopback::Connection* c = Connect(1);
    ASSERT_NE(nullptr, c);
    std::mt19937 random(20261217);
    std::vector<Bytes> bodies;
    Bytes stream;
    for (int i = 0; i < 60; ++i)
    {
        Bytes body(1 + random() % 300);
        for (auto& b : body)
            b = static_cast<uint8_t>(random());
        const uint8_t kinds[] = {13, 14, 25};
        const uint8_t kind = kinds[random() % 3];
        const Bytes frame = loopback::EncodeFrame(static_cast<uint16_t>(8000 + i), kind, peer.NextSequence(*c), body, c->key);
        stream.insert(stream.end(), frame.begin(), frame.end());
        bodies.push_back(body);
    }
    // Chunks from single bytes to several frames at once.
    size_t at = 0;
    while (at < stream.size())
    {
        const size_t sizes[] = {1, 1, 2, 7, 64, 700, 2000};
        const size_t size = std::min(stream.size() - at, sizes[random() % 7]);
        peer.SendRaw(*c, Bytes(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + size)));
        at += size;
        Step();
    }
    ASSERT_TRUE(RunUntil([&] { return received.size() >= bodies.size(); }));
    for (int i = 0; i < 10; ++i)
        Step();
    ASSERT_EQ(bodies.size(), received.size());
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        EXPECT_EQ(8000 + i, received[i].id);
        EXPECT_EQ(bodies[i], received[i].body);
    }
    // A split frame is normal: nothing about it is logged.
    EXPECT_EQ(0, LogCount("channel 1:"));

    // Three frames in one write: one event per poll.
    Bytes three;
    for (int i = 0; i < 3; ++i)
    {
        const Bytes frame = loopback::EncodeFrame(9000, 14, peer.NextSequence(*c), {1}, c->key);
        three.insert(three.end(), frame.begin(), frame.end());
    }
    received.clear();
    peer.SendRaw(*c, three);
    ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
    EXPECT_EQ(1u, received.size());
    Step();
    EXPECT_EQ(2u, received.size());
    Step();
    EXPECT_EQ(3u, received.size());
    Step();
    EXPECT_EQ(3u, received.size());
}

TEST_F(TransportTest, QueueABatchesOneChannelPerFlush)
{
    loopback::Connection* one = Connect(1);
    loopback::Connection* two = Connect(2);
    ASSERT_NE(nullptr, one);
    ASSERT_NE(nullptr, two);
    const size_t oneBefore = one->frames.size(), twoBefore = two->frames.size();
    game::NetworkManager* m = Manager();
    m->CreatePacket(5001).SendOnChannel1(1);
    m->CreatePacket(5002).SendOnChannel1(1);
    m->CreatePacket(5003).SendOnChannel2(1);
    game::NetEvent event;
    m->Poll(static_cast<float>(FakeNow()), &event);
    ASSERT_TRUE(peer.RunUntil([&] { return one->frames.size() == oneBefore + 2; }, nullptr, 1000));
    EXPECT_EQ(twoBefore, two->frames.size());
    EXPECT_EQ(5001, one->frames[oneBefore].id);
    EXPECT_EQ(5002, one->frames[oneBefore + 1].id);
    m->Poll(static_cast<float>(FakeNow()), &event);
    ASSERT_TRUE(peer.RunUntil([&] { return two->frames.size() == twoBefore + 1; }, nullptr, 1000));
    EXPECT_EQ(5003, two->frames[twoBefore].id);
}

TEST_F(TransportTest, PausedChannelHoldsRequestsButNotSystemMessages)
{
    loopback::Connection* c = Connect(1);
    ASSERT_NE(nullptr, c);
    game::NetworkManager* m = Manager();
    m->SetChannelPaused(1, true);
    m->CreatePacket(7011).SendOnChannel1(0);
    m->CreatePacket(7013).SendOnChannel1(0);
    m->CreatePacket(8).SendOnChannel1(1);
    ASSERT_TRUE(RunUntil([&] { return FramesWithId(*c, 8) == 1; }));
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_EQ(0u, FramesWithId(*c, 7011));
    EXPECT_EQ(2, m->get_QueueBCount());
    m->SetChannelPaused(1, false);
    ASSERT_TRUE(RunUntil([&] { return FramesWithId(*c, 7013) == 1; }));
    std::vector<uint16_t> order;
    for (const auto& f : c->frames)
        if (f.id == 7011 || f.id == 7013)
            order.push_back(f.id);
    EXPECT_EQ((std::vector<uint16_t>{7011, 7013}), order);
    EXPECT_EQ(0, m->get_QueueBCount());
    // A packet of 10 body bytes: one queue-B item of 10, an 18-byte frame.
    game::PacketWriter ten = m->CreatePacket(7015);
    ten.WriteInt64(1);
    ten.WriteInt16(2);
    EXPECT_TRUE(ten.SendOnChannel1(0));
    EXPECT_EQ(10, ten.get_BodyLength());
    ASSERT_TRUE(RunUntil([&] { return FramesWithId(*c, 7015) == 1; }));
    EXPECT_EQ(18, c->frames.back().length);
}

TEST_F(TransportTest, KeepAliveOnTheFakeClock)
{
    Manager()->SetEndpoint(0, "127.0.0.1", peer.get_Port());
    Manager()->ConnectChannel(nullptr, 0);
    ASSERT_TRUE(RunUntil([&] { return peer.Connections().size() == 1 && !peer.Connections()[0].frames.empty(); }));
    loopback::Connection* c = Connect(1);
    ASSERT_NE(nullptr, c);
    loopback::Connection* slot0 = &peer.Connections()[0];
    // Connected at 1000: the first poll set the mark to 1180.
    const struct
    {
        double now;
        size_t keepAlives;
    } kRows[] = {{1100, 0}, {1180, 0}, {1180.5, 1}, {1300, 1}, {1360.4, 1}, {1361, 2}, {1541.5, 3}};
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.now);
        FakeNow() = row.now;
        // Traffic does not move the mark.
        peer.Send(*c, 7777, 14, {1});
        const size_t before = received.size();
        ASSERT_TRUE(RunUntil([&] { return received.size() > before; }));
        for (int i = 0; i < 3; ++i)
            Step();
        peer.RunUntil([&] { return FramesWithId(*c, 5) >= row.keepAlives; }, [this] { Step(); }, 500);
        EXPECT_EQ(row.keepAlives, FramesWithId(*c, 5));
    }
    EXPECT_EQ(0u, FramesWithId(*slot0, 5));
    // A paused channel sends none.
    Manager()->SetChannelPaused(1, true);
    FakeNow() = 5000;
    for (int i = 0; i < 5; ++i)
        Step();
    peer.Pump();
    EXPECT_EQ(3u, FramesWithId(*c, 5));
}

struct NoNames : sys::HostResolver
{
    bool Resolve(const char*, std::vector<sys::IpAddress>*, std::string* error) override
    {
        *error = "no such host";
        return false;
    }
};

TEST_F(TransportTest, ConnectFailuresReportAFailedResult)
{
    uint16_t closedPort = 0;
    {
        loopback::Peer gone;
        closedPort = gone.get_Port();
    }
    NoNames noNames;
    sys::SetHostResolver(&noNames);
    Manager()->SetEndpoint(3, "nowhere.test", 1);
    Manager()->SetEndpoint(2, "127.0.0.1", closedPort);
    Manager()->ConnectChannel(nullptr, 3);
    EXPECT_EQ(nullptr, Manager()->GetChannel(3));
    Manager()->ConnectChannel(nullptr, 2);
    sys::SetHostResolver(nullptr);
    ASSERT_TRUE(RunUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(3, results[0].channel);
    EXPECT_FALSE(results[0].success);
    EXPECT_EQ(2, results[1].channel);
    EXPECT_FALSE(results[1].success);
    EXPECT_EQ(1, LogCount("connect of channel 3 failed: no such host"));

    // A malformed client identifier fails the connect too.
    game::NetConfig::SetClientIdentifier("not-a-guid");
    Manager()->ConnectChannel(nullptr, 1);
    ASSERT_TRUE(RunUntil([&] { return results.size() == 3; }));
    EXPECT_FALSE(results[2].success);
    EXPECT_EQ(1, LogCount("client identifier is no GUID"));
}

TEST_F(TransportTest, SecondInitializeKeepsEndpointsAndRequests)
{
    loopback::Connection* c = Connect(1);
    ASSERT_NE(nullptr, c);
    game::NetworkManager* m = Manager();
    m->SetChannelPaused(1, true);
    m->SetSessionTicket(1, 5, 6);
    m->CreatePacket(7011).SendOnChannel1(0);
    m->CreatePacket(5).SendOnChannel2(1);
    m->PostEvent(game::kNetEventConnectResult, true, 4);
    game::NetworkClient* client = Client();
    m->Initialize(nullptr);
    EXPECT_EQ(client, Client());
    EXPECT_EQ(nullptr, m->GetChannel(1));
    EXPECT_FALSE(m->IsChannelPaused(1));
    EXPECT_EQ(0, m->GetHandshakeValue(1));
    game::SessionTicket ticket;
    EXPECT_FALSE(m->TryGetSessionTicket(1, &ticket));
    EXPECT_EQ(0, m->get_QueueACount());
    EXPECT_EQ(0, m->get_EventCount());
    EXPECT_EQ(1, m->get_QueueBCount());
    game::NetEndpoint endpoint;
    ASSERT_TRUE(m->TryGetEndpoint(1, &endpoint));
    EXPECT_EQ(peer.get_Port(), endpoint.port);
    // Connecting the channel again purges its queued request, with a line.
    Connect(1);
    EXPECT_EQ(0, m->get_QueueBCount());
    EXPECT_EQ(1, LogCount("dropped queued requests 7011"));
}

TEST_F(TransportTest, EndpointsFromAddressesAndMessage1002)
{
    EXPECT_EQ("192.168.0.10", std::string(game::NetworkManager::IpToText(192 | 168 << 8 | 0 << 16 | 10u << 24).c_str()));
    loopback::Connection* c = Connect(1);
    ASSERT_NE(nullptr, c);
    // 1002 with result 0 closes the login slot and stores 10.0.0.1:9000.
    peer.Send(*c, 1002, 14, {0, 10, 0, 0, 1, 0x28, 0x23});
    ASSERT_TRUE(RunUntil([&] { return Client()->get_LoginSlot() == 1; }));
    game::NetEndpoint endpoint;
    ASSERT_TRUE(Manager()->TryGetEndpoint(1, &endpoint));
    EXPECT_EQ("10.0.0.1", std::string(endpoint.host.c_str()));
    EXPECT_EQ(9000, endpoint.port);
    EXPECT_TRUE(received.empty());
}
} // namespace
} // namespace nettests
