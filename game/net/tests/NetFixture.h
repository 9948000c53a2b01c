#pragma once
// What the transport tests share: a started scripting API, a fake clock, a
// client identifier, fakes in the hook table, a recording listener, the
// manager initialised with endpoints on a LoopbackPeer, and helpers that
// poll the client until something happened (bounded).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/base/AppHooks.h"
#include "game/core/base/GameLog.h"
#include "game/net/NetChannel.h"
#include "game/net/NetClock.h"
#include "game/net/NetConfig.h"
#include "game/net/NetworkClient.h"
#include "game/net/NetworkManager.h"
#include "game/net/PacketReader.h"
#include "game/net/PayloadCipher.h"
#include "game/net/PendingRequests.h"
#include "platform/scripting-runtime/Sockets.h"
#include "game/net/tests/LoopbackPeer.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace nettests
{
using loopback::Bytes;

struct Popup
{
    std::string message;
    std::string title;
};

struct Recorded
{
    std::vector<Popup> popups;
    int32_t waiting = 0;
    std::vector<std::string> listener;
};

Recorded& Record();
double& FakeNow();

class RecordingListener : public game::NetworkListener
{
public:
    void OnSubChannelClosed() override { Record().listener.push_back("SubChannelClosed"); }
    void OnDisconnected(bool timedOut) override
    {
        Record().listener.push_back(timedOut ? "Disconnected(true)" : "Disconnected(false)");
    }
    void OnReauthenticated() override { Record().listener.push_back("Reauthenticated"); }
    void OnMainChannelLost(game::NetCallback reconnect) override
    {
        Record().listener.push_back("MainChannelLost");
        reconnect();
    }
    void OnRequestTimeout() override { Record().listener.push_back("RequestTimeout"); }
    void OnHandlerError(const core::string& report) override
    {
        Record().listener.push_back(std::string("HandlerError:") + report.c_str());
    }
};

// A received channel message.
struct Received
{
    int32_t channel;
    uint16_t id;
    Bytes body;
};

class NetFixture : public testing::Test
{
public:
    // The channel handlers raise for this message id (0: none).
    void ThrowOn(uint16_t id) { m_ThrowOn = id; }

protected:
    void SetUp() override;
    void TearDown() override;

    game::NetworkManager* Manager() { return game::NetworkManager::get_Instance(); }
    game::NetworkClient* Client() { return Manager()->get_Client(); }
    // One pump of the client (one Poll, one event routed).
    void Step() { Client()->Update(); }
    bool RunUntil(const std::function<bool()>& done, int maxMilliseconds = 3000)
    {
        return peer.RunUntil(done, [this] { Step(); }, maxMilliseconds);
    }
    // Connects the channel to the peer and waits for its connect result.
    loopback::Connection* Connect(int32_t channel);
    // Lines of the game log containing `part`.
    int32_t LogCount(const char* part) const;
    std::string LogText() const;

    loopback::Peer peer;
    RecordingListener listener;
    std::vector<game::ConnectResult> results;
    std::vector<Received> received;
    uint16_t m_ThrowOn = 0;
};

Bytes Le32(int32_t value);
} // namespace nettests
