// Results, pending requests and their watcher on the fake clock, and the
// builder and parser forms of the request pattern against the peer.
#include "game/net/NetProtocol.h"
#include "game/net/NetResult.h"
#include "game/net/tests/NetFixture.h"
#include "scripting-api/Core/GameObject.h"

namespace nettests
{
namespace
{
class RequestTest : public NetFixture
{
};

game::PacketReader Response(uint16_t id, int32_t channel, const Bytes& body)
{
    return game::PacketReader(id, channel, body.data(), body.size());
}

TEST_F(RequestTest, ResultCodesAndMessages)
{
    const struct
    {
        const char* name;
        game::NetResult result;
        bool ok;
        bool localOk;
        const char* message;
    } kRows[] = {
        {"server 9999", game::NetResult(uint16_t(9999), 0), true, true, "Error(9999)"},
        {"server 10000", game::NetResult(uint16_t(10000), 0), false, true, "Error(10000)"},
        {"server -1 on the wire", game::NetResult(uint16_t(0xFFFF), 0), false, true, "Error(65535)"},
        {"known server code", game::NetResult(uint16_t(10001), 0), false, true, "Not enough coins"},
        {"ok", game::NetResult::Ok(), true, true, "Error"},
        {"send failed", game::NetResult::SendFailed(), false, false, "Error(-1)"},
        {"already pending", game::NetResult::AlreadyPending(), false, false,
         "The same request is still waiting for its answer (-2)"},
        {"local error 3", game::NetResult::LocalError3(), false, false, "Error(-3)"},
        {"parser code", game::NetResult("7012 reader", 1001), false, false, "Error(1001) 7012 reader"},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.ok, row.result.IsOk());
        EXPECT_EQ(row.localOk, row.result.IsLocalOk());
        EXPECT_EQ(std::string(row.message), row.result.GetMessage().c_str());
    }
    EXPECT_EQ(0xFFFF, game::NetResult::SendFailed().get_LocalCode());
    EXPECT_EQ(0, game::NetResult::AlreadyPending().get_ServerCode());

    // Read: the i16 header, a detail only on channels 1-4.
    game::PacketReader onOne = Response(7012, 1, {0x10, 0x27, 9});
    const game::NetResult read = game::NetResult::Read(onOne);
    EXPECT_EQ(10000, read.get_ServerCode());
    EXPECT_TRUE(read.HasDetail());
    EXPECT_EQ("Error(10000) [ch1 7012]", std::string(read.GetMessage().c_str()));
    game::PacketReader bare = Response(0, -1, {0xFF, 0xFF});
    const game::NetResult noDetail = game::NetResult::Read(bare);
    EXPECT_FALSE(noDetail.HasDetail());
    EXPECT_EQ("Error(65535)", std::string(noDetail.GetMessage().c_str()));
    game::PacketReader shortBody = Response(7012, 1, {1});
    EXPECT_THROW(game::NetResult::Read(shortBody), sys::ScriptException);
}

TEST_F(RequestTest, PendingRegistries)
{
    using game::PendingRequests;
    EXPECT_TRUE(PendingRequests::TryAdd(7011));
    const double first = PendingRequests::get_LastRegistration();
    FakeNow() += 5;
    EXPECT_FALSE(PendingRequests::TryAdd(7011));
    EXPECT_EQ(first, PendingRequests::get_LastRegistration());
    EXPECT_TRUE(PendingRequests::TryAdd(7013));
    EXPECT_TRUE(PendingRequests::TryAddChannel4(12001));
    EXPECT_TRUE(PendingRequests::TryAddChannel3(3));
    EXPECT_TRUE(PendingRequests::Contains(7013));
    EXPECT_TRUE(PendingRequests::Remove(7013));
    EXPECT_FALSE(PendingRequests::Remove(7013));
    PendingRequests::ClearAll();
    EXPECT_EQ(1, LogCount("request 7011 (7011) on channel 1 given up"));
    EXPECT_EQ(1, LogCount("request 3 (3) on channel 3 given up"));
    EXPECT_FALSE(PendingRequests::Contains(7011));
    EXPECT_TRUE(PendingRequests::ContainsChannel4(12001));
    EXPECT_TRUE(PendingRequests::ContainsChannel3(3));
}

TEST_F(RequestTest, WatcherOnTheMonotonicClock)
{
    using game::PendingRequests;
    game::PendingRequestWatcher* watcher =
        game::PendingRequestWatcher::Attach(Client()->get_gameObject(), nullptr, nullptr, 30.0f);
    EXPECT_EQ(watcher, game::PendingRequestWatcher::Attach(Client()->get_gameObject(), nullptr, nullptr, 30.0f));
    // The client's own callback: its listener hears the time-out once.
    Client()->Init(Manager(), &listener);
    watcher = Client()->get_gameObject()->GetComponent<game::PendingRequestWatcher>();
    ASSERT_NE(nullptr, watcher);

    // Only channel 4 waits: never timed out.
    PendingRequests::TryAddChannel4(12001);
    FakeNow() += 1000;
    watcher->Check();
    EXPECT_TRUE(Record().listener.empty());

    PendingRequests::TryAdd(7011);
    const double start = FakeNow();
    const struct
    {
        double at;
        size_t timeouts;
    } kRows[] = {{29.5, 0}, {30.5, 1}, {31.5, 1}, {90.0, 1}};
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.at);
        FakeNow() = start + row.at;
        watcher->Check();
        EXPECT_EQ(row.timeouts, Record().listener.size());
    }
    EXPECT_EQ(1, LogCount("request 7011 (7011) on channel 1 given up"));
    EXPECT_FALSE(PendingRequests::Contains(7011));
    EXPECT_TRUE(PendingRequests::ContainsChannel4(12001));

    // Paused: nothing; un-pausing restarts the silence from then.
    PendingRequests::TryAdd(7021);
    watcher->SetPaused(true);
    FakeNow() += 100;
    watcher->Check();
    EXPECT_TRUE(PendingRequests::Contains(7021));
    watcher->SetPaused(false);
    FakeNow() += 29;
    watcher->Check();
    EXPECT_TRUE(PendingRequests::Contains(7021));
    FakeNow() += 2;
    watcher->Check();
    EXPECT_FALSE(PendingRequests::Contains(7021));
    EXPECT_EQ(2u, Record().listener.size());
}

// Builders and parsers of the pattern, one per form.
game::NetResult Build(uint16_t id, game::NetRegistration registration, bool wait, int32_t value)
{
    game::NetResult refused;
    if (!game::NetProtocol::BeginRequest(1, id, registration, wait, &refused))
        return refused;
    game::PacketWriter packet = game::NetProtocol::CreatePacket(id);
    packet.WriteInt32(value);
    return game::NetProtocol::SendRequest(packet, 1);
}

TEST_F(RequestTest, BuilderFormsAgainstThePeer)
{
    loopback::Connection* c = Connect(1);
    ASSERT_NE(nullptr, c);
    using R = game::NetRegistration;
    const struct
    {
        const char* name;
        uint16_t id;
        R registration;
        bool wait;
        // Results of two calls in a row, the indicator count after them and
        // the frames that reach the peer.
        int32_t firstLocal, secondLocal;
        int32_t waiting;
        size_t frames;
    } kRows[] = {
        {"refusing", 7011, R::kRefuse, true, 0, -2, 1, 1},
        {"ignoring the refusal", 8101, R::kIgnoreRefusal, true, 0, 0, 2, 2},
        {"asking first", 8201, R::kAskFirst, true, 0, -2, 1, 1},
        {"no registration", 7029, R::kNone, true, 0, 0, 0, 2},
        {"no wait", 7031, R::kRefuse, false, 0, -2, 0, 1},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.name);
        Record().waiting = 0;
        const game::NetResult first = Build(row.id, row.registration, row.wait, 1);
        const game::NetResult second = Build(row.id, row.registration, row.wait, 2);
        EXPECT_EQ(row.firstLocal, static_cast<int16_t>(first.get_LocalCode()));
        EXPECT_EQ(row.secondLocal, static_cast<int16_t>(second.get_LocalCode()));
        EXPECT_EQ(row.waiting, Record().waiting);
        EXPECT_TRUE(RunUntil([&] {
            size_t n = 0;
            for (const auto& f : c->frames)
                n += f.id == row.id;
            return n == row.frames;
        }));
        for (int i = 0; i < 5; ++i)
            Step();
        size_t n = 0;
        for (const auto& f : c->frames)
            n += f.id == row.id;
        EXPECT_EQ(row.frames, n);
    }
    // A failed send leaves the request pending.
    game::PendingRequests::ClearOn(1);
    game::NetworkManager* m = Manager();
    game::NetResult refused;
    ASSERT_TRUE(game::NetProtocol::BeginRequest(1, 7041, R::kRefuse, true, &refused));
    game::PacketWriter orphan(16);
    EXPECT_EQ(0xFFFF, game::NetProtocol::SendRequest(orphan, 1).get_LocalCode());
    EXPECT_EQ(-2, static_cast<int16_t>(Build(7041, R::kRefuse, true, 0).get_LocalCode()));
    (void)m;
}

// A parser of the pattern: a result, then a counted list of slot-addressed
// items, each a flag and a date.
struct Table
{
    int32_t values[3] = {};
    double dates[3] = {};
};

game::NetResult Parse7012(game::PacketReader& reader, Table* table, bool guarded)
{
    if (!game::NetProtocol::BeginResponse(1, reader.get_MessageId(), guarded, true))
        return game::NetResult::LocalError3();
    game::NetResult result = game::NetProtocol::ReadResult(reader);
    if (!result.IsOk())
        return result;
    const uint8_t count = reader.ReadByte();
    for (uint8_t i = 0; i < count; ++i)
    {
        const int32_t slot = reader.ReadSlot(3);
        table->values[slot] = reader.ReadFlag() ? 1 : 0;
        table->dates[slot] = reader.ReadDate();
    }
    return result;
}

Bytes Item(uint8_t slot, uint8_t flag, double date)
{
    Bytes bytes = {slot, flag};
    uint8_t raw[8];
    std::memcpy(raw, &date, 8);
    bytes.insert(bytes.end(), raw, raw + 8);
    return bytes;
}

TEST_F(RequestTest, ParserForms)
{
    auto body = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* name;
        Bytes body;
        bool guarded, pending;
        int32_t local;
        bool raises;
        int32_t slot1;
    } kRows[] = {
        {"ok, two items", body({{0, 0, 2}, Item(1, 1, 45000.5), Item(2, 2, 1.0)}), false, true, 0, false, 1},
        {"count 0", body({{0, 0, 0}}), false, true, 0, false, 0},
        {"failure fills nothing", body({{0x10, 0x27, 1}, Item(1, 1, 1.0)}), false, true, 0, false, 0},
        {"guarded, not pending", body({{0, 0, 1}, Item(1, 1, 1.0)}), true, false, -3, false, 0},
        {"guarded, pending", body({{0, 0, 1}, Item(1, 1, 1.0)}), true, true, 0, false, 1},
        {"slot outside the table", body({{0, 0, 1}, Item(3, 1, 1.0)}), false, true, 0, true, 0},
        {"date out of range", body({{0, 0, 2}, Item(1, 1, 1.0), Item(2, 1, 3e6)}), false, true, 0, true, 1},
        {"NaN date", body({{0, 0, 1}, Item(0, 1, nan)}), false, true, 0, true, 0},
        {"body too short", body({{0, 0, 2}, Item(1, 1, 1.0)}), false, true, 0, true, 1},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.name);
        game::PendingRequests::ClearOn(1);
        Record().waiting = 0;
        if (row.pending)
            game::PendingRequests::TryAdd(7011);
        Table table;
        game::PacketReader reader = Response(7012, 1, row.body);
        bool raised = false;
        game::NetResult result;
        try
        {
            result = Parse7012(reader, &table, row.guarded);
        }
        catch (const sys::ScriptException&)
        {
            raised = true;
        }
        EXPECT_EQ(row.raises, raised);
        EXPECT_EQ(row.local, static_cast<int16_t>(result.get_LocalCode()));
        EXPECT_EQ(row.slot1, table.values[1]);
        EXPECT_FALSE(game::PendingRequests::Contains(7011));
        // The indicator is lowered unless the guard answered.
        EXPECT_EQ(row.local == -3 ? 0 : -1, Record().waiting);
    }
}
} // namespace
} // namespace nettests
