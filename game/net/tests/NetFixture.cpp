#include "game/net/tests/NetFixture.h"

#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace nettests
{
Recorded& Record()
{
    static Recorded recorded;
    return recorded;
}

double& FakeNow()
{
    static double now = 1000.0;
    return now;
}

Bytes Le32(int32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

namespace
{
core::string FakeText(int32_t id, int32_t column)
{
    return id == 999999 && column == 0 ? core::string("lost channel {0}") : core::string();
}

core::string FakeLocalized(int32_t id)
{
    return id == 999018 ? core::string("Error") : core::string();
}

core::string FakeErrorText(int32_t code)
{
    return code == 10001 ? core::string("Not enough coins") : core::string();
}

void FakePopup(int32_t, game::PopupCallback, const core::string& message, const core::string& title, float)
{
    Record().popups.push_back(Popup{message.c_str(), title.c_str()});
}

void FakeWaiting(bool waiting, const char*, bool)
{
    Record().waiting += waiting ? 1 : -1;
}
} // namespace

void NetFixture::SetUp()
{
    scriptapitests::StartScriptingApi();
    Record() = Recorded();
    FakeNow() = 1000.0;
    game::NetClock clock;
    clock.realtime = [] { return FakeNow(); };
    clock.localOADate = [] { return 45658.5; };
    game::NetClock::Set(clock);
    game::NetConfig::SetClientIdentifier("00112233-4455-6677-8899-aabbccddeeff");
    game::AppHooks& hooks = game::GetAppHooks();
    hooks.textTableGetText = &FakeText;
    hooks.localizerGetText = &FakeLocalized;
    hooks.errorTextGetText = &FakeErrorText;
    hooks.popupShow = &FakePopup;
    hooks.waitSetWaiting = &FakeWaiting;
    for (int32_t channel = 1; channel <= 4; ++channel)
        game::PendingRequests::ClearOn(channel);

    game::NetworkManager* manager = Manager();
    manager->Initialize(nullptr);
    manager->ClearQueueB();
    game::NetworkClient* client = Client();
    ASSERT_NE(nullptr, client);
    client->Init(manager, &listener);
    client->SetConnectHandler([this](const game::ConnectResult& result) { results.push_back(result); });
    for (int32_t channel = 1; channel <= 4; ++channel)
    {
        manager->SetEndpoint(channel, "127.0.0.1", peer.get_Port());
        auto handler = [this, channel](uint16_t id, game::PacketReader& reader) {
            if (id == m_ThrowOn)
                sys::RaiseNew("System", "InvalidOperationException", "handler raised");
            received.push_back(Received{channel, id, Bytes(reader.Data(), reader.Data() + reader.get_Length())});
        };
        if (channel == 1)
            manager->SetChannel1Handler(handler);
        else if (channel == 2)
            manager->SetChannel2Handler(handler);
        else if (channel == 3)
            manager->SetChannel3Handler(handler);
        else
            manager->SetChannel4Handler(handler);
    }
    game::GameLogBuffer::get_Instance()->Clear();
    game::GameLogBuffer::get_Instance()->set_Capacity(100000);
}

void NetFixture::TearDown()
{
    game::NetworkManager* manager = Manager();
    manager->CloseAllChannels();
    manager->ClearQueueB();
    manager->Initialize(nullptr);
    if (game::NetworkClient* client = Client())
        client->Init(manager, nullptr);
    for (int32_t channel = 1; channel <= 4; ++channel)
        game::PendingRequests::ClearOn(channel);
    game::GetAppHooks() = game::AppHooks();
    game::NetClock::Reset();
    game::GameLogBuffer::get_Instance()->set_Capacity(100);
    game::GameLogBuffer::get_Instance()->Clear();
    sys::RuntimeCollectPending();
}

loopback::Connection* NetFixture::Connect(int32_t channel)
{
    const size_t before = results.size();
    Manager()->ConnectChannel(nullptr, channel);
    EXPECT_TRUE(RunUntil([&] { return results.size() > before; })) << "channel " << channel;
    if (results.size() <= before || !results.back().success)
        return nullptr;
    return peer.Last();
}

int32_t NetFixture::LogCount(const char* part) const
{
    int32_t count = 0;
    auto& records = *game::GameLogBuffer::get_Instance()->get_Records();
    for (int32_t i = 0; i < records.Count(); ++i)
        if (std::string(records[i].text.c_str()).find(part) != std::string::npos)
            ++count;
    return count;
}

std::string NetFixture::LogText() const
{
    std::string text;
    auto& records = *game::GameLogBuffer::get_Instance()->get_Records();
    for (int32_t i = 0; i < records.Count(); ++i)
        text += std::string(records[i].text.c_str()) + "\n";
    return text;
}
} // namespace nettests
