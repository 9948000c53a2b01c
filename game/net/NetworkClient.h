#pragma once
// The scene component that drives the transport: every frame it checks the
// resume probes, runs one NetworkManager::Poll and routes the one event:
// connect results start the handshake follow-ups (1001, 3) or reach the
// connect handler; messages 4, 9 and 1002 are the transport's own; others
// go to their channel's handler; a closed channel clears the pending
// requests and is reported, and channel 1 is paused and reconnected. It
// also covers the application's return to the foreground, the request
// time-out and delayed calls. Main thread only.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "game/net/NetworkManager.h"
#include "scripting-api/Core/MonoBehaviour.h"

namespace sys
{
class Object;
}

namespace game
{
// What the client reports to the application (the game sets none).
class NetworkListener
{
public:
    virtual ~NetworkListener() = default;
    // Channel 2, 3 or 4 was closed.
    virtual void OnSubChannelClosed() {}
    // All channels closed: true after a resume-check time-out, false when
    // the server refused re-authentication.
    virtual void OnDisconnected(bool) {}
    virtual void OnReauthenticated() {}
    // Channel 1 was lost; call `reconnect` when the channels shall connect
    // again.
    virtual void OnMainChannelLost(NetCallback reconnect) { reconnect(); }
    virtual void OnRequestTimeout() {}
    // A HandlerErrorReport's text.
    virtual void OnHandlerError(const core::string&) {}
};

// The text form of an error a message handler raised: its message, its
// type, and up to 11 lines of its stack trace that name a method.
struct HandlerErrorReport
{
    static core::string Text(sys::Object* exception);
    // For errors that are not scripting exceptions.
    static core::string Text(const char* typeName, const char* message, const char* stackTrace);
};

class NetworkClient : public BrumeEngine::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(NetworkClient, BrumeEngine::MonoBehaviour)
public:
    static constexpr float kRequestTimeoutSeconds = 30.0f;
    static constexpr float kProbeTimeoutSeconds = 5.0f;
    static constexpr int32_t kLostChannelTextId = 999999;

    void Init(NetworkManager* manager, NetworkListener* listener);
    NetworkManager* get_Manager() const { return m_Manager; }
    NetworkListener* get_Listener() const { return m_Listener; }

    // Engine callbacks.
    void Update();
    void OnApplicationPause(bool paused);
    void OnApplicationQuit() { DisconnectAll(); }

    void CheckProbeTimeouts(float now);
    void CloseAll();
    void OnConnectResult(bool success, int32_t channel);
    void OnChannelClosed(int32_t channel);
    void OnSystemMessage(uint16_t messageId, int32_t channel, PacketReader& reader);
    void OnChannelMessage(uint16_t messageId, int32_t channel, PacketReader& reader);
    // One event as Update routes it.
    void Route(NetEvent& event);

    void SetConnectHandler(ConnectResultHandler handler) { m_ConnectHandler = std::move(handler); }
    void SetChannel1Handler(NetMessageHandler handler) { m_Handlers[1] = std::move(handler); }
    void SetChannel2Handler(NetMessageHandler handler) { m_Handlers[2] = std::move(handler); }
    void SetChannel3Handler(NetMessageHandler handler) { m_Handlers[3] = std::move(handler); }
    void SetChannel4Handler(NetMessageHandler handler) { m_Handlers[4] = std::move(handler); }

    void OnMainChannelLost(int32_t channel, bool notify);
    void ReconnectPausedChannels();
    void OnRequestTimeout();
    static void DisconnectAll();
    void InvokeLater(NetCallback action, float delaySeconds);
    void RunLater();

    bool get_ResumeCheckActive() const { return m_ResumeCheckActive; }
    int32_t get_LoginSlot() const { return m_LoginSlot; }

private:
    void ShowLostPopup(int32_t channel, bool asTitle);

    NetworkManager* m_Manager = nullptr;
    NetworkListener* m_Listener = nullptr;
    ConnectResultHandler m_ConnectHandler;
    NetMessageHandler m_Handlers[5];
    int32_t m_LoginSlot = 0;
    bool m_ResumeCheckActive = false;
    NetCallback m_DelayedAction;
};
} // namespace game
