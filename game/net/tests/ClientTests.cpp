// The client around the pump: connect results by channel and pause, system
// messages and closed slots as the pump routes them, the foreground return
// with its resume check, reconnection of paused channels, delayed calls and
// the text of a failed handler.
#include <algorithm>

#include "Runtime/Graphics/ScreenManager.h"
#include "game/net/tests/NetFixture.h"

namespace nettests
{
namespace
{
class ClientTest : public NetFixture
{
protected:
    void Post(int32_t channel, uint16_t id, const Bytes& body)
    {
        game::NetBytes bytes;
        bytes.assign(body.begin(), body.end());
        Manager()->PostMessage(channel, std::move(bytes), id);
    }
};

size_t FramesWithId(const loopback::Connection& c, uint16_t id)
{
    size_t count = 0;
    for (const auto& f : c.frames)
        count += f.id == id;
    return count;
}

// Holds the reconnect callback until the application decides.
class DeferringListener : public RecordingListener
{
public:
    void OnMainChannelLost(game::NetCallback reconnect) override
    {
        Record().listener.push_back("MainChannelLost");
        held = std::move(reconnect);
    }
    game::NetCallback held;
};

TEST_F(ClientTest, ConnectResultsByChannelAndPause)
{
    game::NetworkManager* m = Manager();
    m->SetSessionTicket(1, 11, 22);
    const struct
    {
        const char* name;
        int32_t channel;
        bool success;
        bool paused;
        int32_t queueA; // items added
        int32_t queueB;
        bool handled;
    } kRows[] = {
        {"slot 0 logs in with 1001 through queue B", 0, true, false, 0, 1, false},
        {"first connection reaches the screen's handler", 1, true, false, 0, 0, true},
        {"paused with a ticket sends message 3 through queue A", 1, true, true, 1, 0, false},
        {"paused without a ticket sends nothing", 3, true, true, 0, 0, false},
        {"a failure reaches the handler, paused or not", 2, false, true, 0, 0, true},
        {"a slot above 4", 6, true, false, 0, 0, true},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.name);
        results.clear();
        m->SetChannelPaused(row.channel, row.paused);
        const int32_t a = m->get_QueueACount(), b = m->get_QueueBCount();
        Client()->OnConnectResult(row.success, row.channel);
        EXPECT_EQ(row.queueA, m->get_QueueACount() - a);
        EXPECT_EQ(row.queueB, m->get_QueueBCount() - b);
        ASSERT_EQ(row.handled ? 1u : 0u, results.size());
        if (row.handled)
        {
            EXPECT_EQ(row.success, results[0].success);
            EXPECT_EQ(row.channel, results[0].channel);
            EXPECT_EQ(nullptr, results[0].reference);
            EXPECT_EQ(0, results[0].value);
        }
        EXPECT_EQ(row.paused, m->IsChannelPaused(row.channel)); // only message 4 lifts a pause
        m->SetChannelPaused(row.channel, false);
    }
}

TEST_F(ClientTest, SystemMessagesAndClosedSlotsAsRouted)
{
    game::NetworkManager* m = Manager();
    Manager()->SetChannel3Handler(nullptr);
    const struct
    {
        const char* name;
        std::function<void()> post;
        std::vector<std::string> listener;
        const char* logged;
        std::function<void()> check;
    } kRows[] = {
        {"message 4 on channel 2 re-authenticates it, never reaching its handler",
         [this] {
             Manager()->SetChannelPaused(2, true);
             Bytes body = {0};
             for (int32_t v : {5, 6})
             {
                 const Bytes le = Le32(v);
                 body.insert(body.end(), le.begin(), le.end());
             }
             Post(2, 4, body);
         },
         {"Reauthenticated"}, "channel 2 re-authenticated",
         [m] {
             game::SessionTicket ticket;
             ASSERT_TRUE(m->TryGetSessionTicket(2, &ticket));
             EXPECT_EQ(5, ticket.a);
             EXPECT_EQ(6, ticket.b);
             EXPECT_FALSE(m->IsChannelPaused(2));
         }},
        {"a message 4 too short for its ticket is logged, never raised",
         [this] { Post(2, 4, {0, 1, 2}); }, {"Disconnected(false)"},
         "system message 4 on channel 2 is malformed (3 bytes)", nullptr},
        {"an empty 1002 is logged, never raised", [this] { Post(1, 1002, {}); }, {},
         "system message 1002 on channel 1 is malformed (0 bytes)", [this] {
             game::NetEndpoint endpoint;
             ASSERT_TRUE(Manager()->TryGetEndpoint(1, &endpoint));
             EXPECT_EQ(peer.get_Port(), endpoint.port);
         }},
        {"message 9 answers the resume check", [this] { Post(3, 9, {}); }, {},
         "resume check answered on channel 3", nullptr},
        {"channel 3 without a handler drops its message", [this] { Post(3, 7100, {1}); }, {}, nullptr,
         nullptr},
        {"a closed slot 0 only logs and gives up the pending requests",
         [this] { Manager()->PostEvent(game::kNetEventClosed, false, 0); }, {}, "channel 0 closed",
         [] { EXPECT_FALSE(game::PendingRequests::Contains(7011)); }},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.name);
        Record() = Recorded();
        received.clear();
        game::GameLogBuffer::get_Instance()->Clear();
        game::PendingRequests::TryAdd(7011);
        row.post();
        EXPECT_NO_THROW(Step());
        EXPECT_TRUE(received.empty());
        EXPECT_EQ(row.listener, Record().listener);
        EXPECT_TRUE(Record().popups.empty());
        if (row.logged != nullptr)
            EXPECT_EQ(1, LogCount(row.logged)) << LogText();
        EXPECT_EQ(0, LogCount("failed:"));
        if (row.check)
            row.check();
        game::PendingRequests::Clear();
    }
}

TEST_F(ClientTest, ForegroundReturnRestoresTheScreenAndChecksTheChannels)
{
    loopback::Connection* c = Connect(2);
    ASSERT_NE(nullptr, c);
    game::NetworkManager* m = Manager();
    ScreenManager& screen = GetScreenManager();
    screen.SetSleepTimeout(30);
    const int sleepBefore = screen.GetSleepTimeout();
    screen.RequestOrientation(kPortrait);
    for (int orientation = kPortrait; orientation <= kLandscapeRight; ++orientation)
        screen.SetOrientationEnabled(EnabledOrientationBit(orientation), orientation == kPortrait);

    // Going to the background changes nothing.
    Client()->OnApplicationPause(true);
    EXPECT_EQ(sleepBefore, screen.GetSleepTimeout());
    EXPECT_EQ(kPortrait, screen.GetRequestedOrientation());
    EXPECT_FALSE(Client()->get_ResumeCheckActive());

    // Back in front with no probe armed: the screen is restored, nothing is
    // sent and the check never times out.
    Client()->OnApplicationPause(false);
    EXPECT_EQ(kSleepTimeoutNever, screen.GetSleepTimeout());
    EXPECT_EQ(kAutoRotation, screen.GetRequestedOrientation());
    EXPECT_FALSE(screen.IsOrientationEnabled(kPortrait));
    EXPECT_FALSE(screen.IsOrientationEnabled(kPortraitUpsideDown));
    EXPECT_TRUE(screen.IsOrientationEnabled(kLandscapeLeft));
    EXPECT_TRUE(screen.IsOrientationEnabled(kLandscapeRight));
    EXPECT_TRUE(Client()->get_ResumeCheckActive());
    FakeNow() += 60;
    for (int i = 0; i < 5; ++i)
        Step();
    peer.Pump();
    EXPECT_EQ(0u, FramesWithId(*c, 8));
    EXPECT_NE(nullptr, m->GetChannel(2));
    EXPECT_TRUE(Record().listener.empty());

    // Message 9 ends the check.
    peer.Send(*c, 9, 14, {0}); // a header-only frame is never delivered
    ASSERT_TRUE(RunUntil([&] { return !Client()->get_ResumeCheckActive(); }));

    // An armed channel is probed once; a second return while the check runs
    // does not start it again. 5 s of silence are allowed, more close
    // channels 1-4 and tell the listener.
    m->ArmProbe(2);
    const float start = static_cast<float>(FakeNow());
    Client()->OnApplicationPause(false);
    EXPECT_EQ(start, m->GetProbeTime(2));
    ASSERT_TRUE(RunUntil([&] { return FramesWithId(*c, 8) == 1; }));
    EXPECT_EQ((Bytes{2}), c->frames.back().body);
    FakeNow() = start + 2.0;
    Client()->OnApplicationPause(false);
    EXPECT_EQ(start, m->GetProbeTime(2));
    FakeNow() = start + 5.0;
    Step();
    EXPECT_NE(nullptr, m->GetChannel(2));
    FakeNow() = start + 5.5;
    Step();
    EXPECT_EQ(nullptr, m->GetChannel(2));
    EXPECT_FALSE(Client()->get_ResumeCheckActive());
    EXPECT_FALSE(m->IsProbePending(2));
    EXPECT_EQ((std::vector<std::string>{"Disconnected(true)"}), Record().listener);
    EXPECT_EQ(1, LogCount("the resume check was not answered"));
    peer.Pump();
    EXPECT_EQ(1u, FramesWithId(*c, 8));
}

TEST_F(ClientTest, ReconnectingPausedChannels)
{
    game::NetworkManager* m = Manager();
    const struct
    {
        std::vector<int32_t> paused;
        std::vector<int32_t> connecting;
    } kRows[] = {{{4}, {}}, {{2, 4}, {2, 4}}, {{1}, {1}}, {{}, {}}};
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.paused.size());
        for (int32_t channel : row.paused)
            m->SetChannelPaused(channel, true);
        Client()->ReconnectPausedChannels();
        for (int32_t channel = 1; channel <= 4; ++channel)
        {
            const bool expected = std::find(row.connecting.begin(), row.connecting.end(), channel) != row.connecting.end();
            EXPECT_EQ(expected, m->GetChannel(channel) != nullptr) << "channel " << channel;
            m->SetChannelPaused(channel, false);
        }
        m->CloseAllChannels();
    }

    // A listener decides when: nothing connects until it calls back, and a
    // second loss asks it no second time.
    DeferringListener deferring;
    Client()->Init(m, &deferring);
    Client()->OnMainChannelLost(1, true);
    Client()->OnMainChannelLost(1, true);
    Client()->OnMainChannelLost(2, false);
    EXPECT_EQ((std::vector<std::string>{"MainChannelLost"}), Record().listener);
    ASSERT_EQ(1u, Record().popups.size());
    EXPECT_EQ("lost channel 1", Record().popups[0].title);
    EXPECT_TRUE(Record().popups[0].message.empty());
    EXPECT_EQ(nullptr, m->GetChannel(1));
    ASSERT_TRUE(deferring.held);
    deferring.held();
    EXPECT_NE(nullptr, m->GetChannel(1));
    EXPECT_TRUE(m->IsChannelPaused(1));
    m->CloseAllChannels();
    Client()->Init(m, &listener);
}

TEST_F(ClientTest, DelayedCallsRunTheLatestOnce)
{
    int32_t first = 0, second = 0;
    Client()->InvokeLater([&] { ++first; }, 30.0f);
    Manager()->ScheduleCallback([&] { ++second; }, 30.0f);
    EXPECT_TRUE(Client()->IsInvoking("RunLater"));
    Client()->RunLater();
    Client()->RunLater();
    EXPECT_EQ(0, first);
    EXPECT_EQ(1, second);
    Client()->CancelInvoke();
}

TEST_F(ClientTest, HandlerErrorReportText)
{
    const struct
    {
        const char* name;
        const char* trace;
        const char* expected;
    } kRows[] = {
        {"no trace", nullptr, "Error: boom\nType: System.Exception"},
        {"method lines kept, arguments cut",
         "  at Game.Dispatcher.On7012 (PacketReader r) [0x0001c] in <x>:0\n"
         " [0x00010] starts with the marker\n"
         "  at a line without it\n"
         "  at Game.NetworkClient.OnChannelMessage [0x00000] in <y>:0",
         "Error: boom\nType: System.Exception\n  at Game.Dispatcher.On7012\n  at Game.NetworkClient.OnChannelMessage"},
        {"only the first 11 lines are looked at",
         "a [0x0]\nb [0x0]\nc [0x0]\nd [0x0]\ne [0x0]\nf [0x0]\ng [0x0]\nh [0x0]\ni [0x0]\nj [0x0]\nk [0x0]\nl [0x0]",
         "Error: boom\nType: System.Exception\na\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk"},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::string(row.expected),
                  game::HandlerErrorReport::Text("System.Exception", "boom", row.trace).c_str());
    }
}
} // namespace
} // namespace nettests
