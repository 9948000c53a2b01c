// Channel 1's loss and re-authentication, and the fault table: one row per
// misbehaving peer, each checked for what was delivered, what closed and
// what was given up.
#include <cstdio>
#include <unistd.h>

#include "game/core/base/ErrorFileLog.h"
#include "game/net/tests/NetFixture.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace nettests
{
namespace
{
class FaultTest : public NetFixture
{
};

std::vector<uint16_t> Ids(const loopback::Connection& c, uint16_t from, uint16_t to)
{
    std::vector<uint16_t> ids;
    for (const auto& f : c.frames)
        if (f.id >= from && f.id <= to)
            ids.push_back(f.id);
    return ids;
}

size_t IndexOf(const loopback::Connection& c, uint16_t id)
{
    for (size_t i = 0; i < c.frames.size(); ++i)
        if (c.frames[i].id == id)
            return i;
    return c.frames.size();
}

TEST_F(FaultTest, ChannelOneIsPausedReauthenticatedAndThenSendsWhatWaited)
{
    loopback::Connection* first = Connect(1);
    ASSERT_NE(nullptr, first);
    const size_t resultsBefore = results.size();
    game::NetworkManager* m = Manager();
    m->SetSessionTicket(1, 11, 22);
    const Bytes oldKey(m->GetChannel(1)->GetKey(), m->GetChannel(1)->GetKey() + 16);
    // A request answered later never, one still queued, half a frame held.
    game::PendingRequests::TryAdd(7011);
    m->CreatePacket(7011).SendOnChannel1(0);
    ASSERT_TRUE(RunUntil([&] { return IndexOf(*first, 7011) < first->frames.size(); }));
    const Bytes half = loopback::EncodeFrame(7100, 14, peer.NextSequence(*first), {1, 2, 3, 4}, first->key);
    peer.SendRaw(*first, Bytes(half.begin(), half.begin() + 6));
    ASSERT_TRUE(peer.RunUntil([&] { return m->GetChannel(1)->get_Client()->Available() == 6; }, nullptr, 1000));
    Step(); // the six bytes are held
    m->CreatePacket(7013).SendOnChannel1(0);
    peer.answerReauth = false;
    const size_t connections = peer.Connections().size();
    peer.Reset(*first);

    ASSERT_TRUE(RunUntil([&] { return m->IsChannelPaused(1) && peer.Connections().size() > connections; }));
    EXPECT_EQ(1, LogCount("request 7011 (7011) on channel 1 given up"));
    EXPECT_EQ(1, LogCount("dropped queued requests 7013"));
    ASSERT_EQ(1u, Record().popups.size());
    EXPECT_EQ("lost channel 1", Record().popups[0].title);
    EXPECT_EQ((std::vector<std::string>{"MainChannelLost"}), Record().listener);

    // Requests made meanwhile wait for the re-authentication.
    m->CreatePacket(7021).SendOnChannel1(0);
    m->CreatePacket(7023).SendOnChannel1(0);
    loopback::Connection* second = &peer.Connections().back();
    ASSERT_TRUE(RunUntil([&] { return IndexOf(*second, 3) < second->frames.size(); }));
    // A second loss while paused: no second popup, no second question.
    Client()->OnMainChannelLost(1, true);
    EXPECT_EQ(1u, Record().popups.size());

    // Message 1 carried a new key; message 3 deciphers with it.
    EXPECT_EQ(1, second->frames[0].id);
    EXPECT_NE(oldKey, Bytes(second->key, second->key + 16));
    const loopback::Frame& resume = second->frames[IndexOf(*second, 3)];
    EXPECT_EQ(13, resume.kind);
    EXPECT_FALSE(second->bad) << second->badReason;
    Bytes expected = Le32(11);
    const Bytes b = Le32(22);
    expected.insert(expected.end(), b.begin(), b.end());
    const double date = 45658.5;
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&date);
    expected.insert(expected.end(), raw, raw + 8);
    EXPECT_EQ(expected, resume.body);
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_TRUE(Ids(*second, 7000, 7100).empty());
    EXPECT_EQ(resultsBefore, results.size()); // a paused channel's result is no screen's

    // Message 4 lifts the pause; what waited goes once, in order.
    peer.Send(*second, 4, 14, {0, 0x39, 0x30, 0, 0, 1, 0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return Ids(*second, 7000, 7100).size() == 2; }));
    for (int i = 0; i < 10; ++i)
        Step();
    peer.Pump();
    EXPECT_EQ((std::vector<uint16_t>{7021, 7023}), Ids(*second, 7000, 7100));
    EXPECT_FALSE(m->IsChannelPaused(1));
    game::SessionTicket ticket;
    ASSERT_TRUE(m->TryGetSessionTicket(1, &ticket));
    EXPECT_EQ(12345, ticket.a);
    EXPECT_EQ(1, ticket.b);
    EXPECT_EQ("Reauthenticated", Record().listener.back());
    EXPECT_TRUE(received.empty()); // nothing of the dead connection arrived
    EXPECT_FALSE(second->bad) << second->badReason;
}

TEST_F(FaultTest, NewConnectionDropsTheOldConnectionsSystemMessages)
{
    loopback::Connection* first = Connect(1);
    ASSERT_NE(nullptr, first);
    game::NetworkManager* m = Manager();
    m->SetSessionTicket(1, 11, 22);
    const size_t connections = peer.Connections().size();
    peer.Reset(*first);
    ASSERT_TRUE(peer.RunUntil([&] { return !m->GetChannel(1)->IsAlive(); }, nullptr, 1000));
    // Queued for the connection that is gone: they must not precede the
    // next connection's message 1.
    ASSERT_TRUE(m->CreatePacket(5).SendOnChannel1(1));
    ASSERT_TRUE(m->CreatePacket(8).SendOnChannel1(1));
    Step();
    EXPECT_EQ(1, LogCount("channel 1: dropped the old connection's queued messages 5, 8")) << LogText();
    ASSERT_TRUE(RunUntil([&] {
        return peer.Connections().size() > connections && IndexOf(peer.Connections().back(), 3) <
                                                               peer.Connections().back().frames.size();
    }));
    const loopback::Connection& second = peer.Connections().back();
    ASSERT_EQ(2u, second.frames.size());
    EXPECT_EQ(1, second.frames[0].id);
    EXPECT_EQ(3, second.frames[1].id);
    EXPECT_FALSE(second.bad) << second.badReason;
}

using Act = std::function<void(loopback::Peer&, loopback::Connection&, FaultTest&)>;

TEST_F(FaultTest, FaultTable)
{
    char folder[] = "/tmp/net-faults-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    game::ErrorFileLog::SetFolder(folder);
    auto frame = [](loopback::Peer& p, loopback::Connection& c, uint16_t id, const Bytes& body) {
        return loopback::EncodeFrame(id, 14, p.NextSequence(c), body, c.key);
    };
    const struct
    {
        const char* name;
        Act act;
        bool closes;
        std::vector<uint16_t> delivered;
        const char* logged;
    } kRows[] = {
        {"truncated frame then FIN",
         [&](auto& p, auto& c, auto&) {
             const Bytes f = frame(p, c, 9001, {1, 2, 3});
             p.SendRaw(c, Bytes(f.begin(), f.begin() + 5));
             p.CloseWrite(c);
         },
         true, {}, "the server closed the connection"},
        {"reset mid-frame",
         [&](auto& p, auto& c, auto&) {
             const Bytes f = frame(p, c, 9001, {1, 2, 3});
             p.SendRaw(c, Bytes(f.begin(), f.begin() + 9));
             p.Reset(c);
         },
         true, {}, "closed"},
        {"bad checksum: skipped, next frame delivered",
         [&](auto& p, auto& c, auto&) {
             Bytes bad = frame(p, c, 9001, {1, 2, 3});
             bad[4] ^= 0x40;
             const Bytes good = frame(p, c, 9002, {4});
             bad.insert(bad.end(), good.begin(), good.end());
             p.SendRaw(c, bad);
         },
         false, {9002}, "checksum 6 computed, 70 received"},
        {"wrong sequence",
         [&](auto& p, auto& c, auto&) {
             p.NextSequence(c);
             p.SendRaw(c, frame(p, c, 9001, {1}));
         },
         true, {}, "sequence 3 received, 2 expected"},
        {"length below 8",
         [&](auto& p, auto& c, auto&) { p.SendRaw(c, Bytes{7, 0, 14, 2, 0, 0, 1, 0}); },
         true, {}, "frame length 7"},
        {"header-only frame consumed",
         [&](auto& p, auto& c, auto&) {
             Bytes both = frame(p, c, 9001, {});
             const Bytes good = frame(p, c, 9002, {4});
             both.insert(both.end(), good.begin(), good.end());
             p.SendRaw(c, both);
         },
         false, {9002}, nullptr},
        {"bad kind-13 padding",
         [&](auto& p, auto& c, auto&) {
             Bytes f = frame(p, c, 9001, Bytes(15, 1));
             f[2] = 13;
             p.SendRaw(c, f);
         },
         true, {}, "could not be deciphered"},
        {"a 65535 length never completed",
         [&](auto& p, auto& c, auto&) {
             const Bytes good = frame(p, c, 9002, {4});
             p.SendRaw(c, good);
             p.SendRaw(c, Bytes{0xFF, 0xFF, 14, 3, 0, 0, 0x29, 0x23, 1, 2, 3});
         },
         false, {9002}, nullptr},
        {"message 4 refused",
         [&](auto& p, auto& c, auto&) { p.Send(c, 4, 14, {1}); },
         false, {}, "re-authentication refused"},
        {"a throwing handler: logged, filed, next message delivered",
         [&](auto& p, auto& c, auto& test) {
             test.ThrowOn(9001);
             p.Send(c, 9001, 14, {1});
             p.Send(c, 9002, 14, {2});
         },
         false, {9002}, "the handler of message 9001 on channel 2 failed"},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.name);
        received.clear();
        Record() = Recorded();
        game::GameLogBuffer::get_Instance()->Clear();
        ThrowOn(0);
        loopback::Connection* c = Connect(2);
        ASSERT_NE(nullptr, c);
        game::PendingRequests::TryAddChannel2(10001);
        row.act(peer, *c, *this);
        RunUntil([&] { return received.size() >= row.delivered.size() && (!row.closes || !Record().popups.empty()); },
                 1500);
        for (int i = 0; i < 5; ++i)
            Step();
        std::vector<uint16_t> ids;
        for (const auto& r : received)
            ids.push_back(r.id);
        EXPECT_EQ(row.delivered, ids);
        EXPECT_EQ(row.closes, !Record().popups.empty());
        if (row.closes)
        {
            EXPECT_EQ("lost channel 2", Record().popups[0].message);
            EXPECT_EQ(nullptr, Manager()->GetChannel(2));
            EXPECT_EQ(1, LogCount("request 10001 (10001) on channel 2 given up"));
        }
        else
            EXPECT_TRUE(game::PendingRequests::ContainsChannel2(10001) || std::string(row.name) == "message 4 refused");
        if (row.logged != nullptr)
        {
            EXPECT_GE(LogCount(row.logged), 1) << LogText();
        }
        Manager()->CloseChannel(2);
        game::PendingRequests::ClearOn(2);
    }
    // The throwing handler's line is in the error file.
    const std::string path = game::ErrorFileLog::GetPath().c_str();
    std::FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(nullptr, file);
    char line[512] = {};
    ASSERT_NE(nullptr, std::fgets(line, sizeof(line), file));
    std::fclose(file);
    EXPECT_NE(nullptr, std::strstr(line, " : Error: handler raised"));
    std::remove(path.c_str());
    ::rmdir(folder);
    game::ErrorFileLog::SetFolder(core::string());
}

TEST_F(FaultTest, SlowPeerTimesTheSendOutAndClosesTheChannel)
{
    loopback::Connection* c = Connect(2);
    ASSERT_NE(nullptr, c);
    peer.reading = false;
    peer.ShrinkReceiveBuffer(*c);
    game::NetworkManager* m = Manager();
    Bytes big(60000, 7);
    for (int i = 0; i < 300; ++i)
    {
        game::PacketWriter packet = m->CreatePacket(10003);
        packet.WriteRaw(big.data(), big.size());
        ASSERT_TRUE(packet.SendOnChannel2(0));
    }
    // One flush writes them all in one write; the 1000 ms send time-out
    // ends it.
    ASSERT_TRUE(RunUntil([&] { return !Record().popups.empty(); }, 8000));
    EXPECT_EQ(nullptr, m->GetChannel(2));
    EXPECT_EQ(1, LogCount("write failed (send timed out)"));
    // A body no frame can carry is refused before it is queued.
    game::PacketWriter huge = m->CreatePacket(10005, 13);
    Bytes tooBig(65520, 1);
    huge.WriteRaw(tooBig.data(), tooBig.size());
    EXPECT_FALSE(huge.SendOnChannel2(0));
    game::PacketWriter fits = m->CreatePacket(10005, 14);
    fits.WriteRaw(tooBig.data(), tooBig.size());
    EXPECT_TRUE(fits.SendOnChannel2(0));
}

TEST_F(FaultTest, ShortHandshakeReplyIsARefusal)
{
    peer.handshakeBodyOverride = {1, 0};
    Manager()->ConnectChannel(nullptr, 2);
    ASSERT_TRUE(RunUntil([&] { return !Record().popups.empty(); }));
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(nullptr, Manager()->GetChannel(2));
    EXPECT_EQ(1, LogCount("handshake reply of 2 bytes is too short"));
    EXPECT_EQ((std::vector<std::string>{"SubChannelClosed"}), Record().listener);
}
} // namespace
} // namespace nettests
