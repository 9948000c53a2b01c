#include "game/net/NetworkClient.h"

#include <string>

#include "game/core/base/AppHooks.h"
#include "game/core/base/ErrorFileLog.h"
#include "game/core/base/GameLog.h"
#include "game/core/base/GameScreen.h"
#include "game/net/NetChannel.h"
#include "game/net/NetClock.h"
#include "game/net/PacketReader.h"
#include "game/net/PendingRequests.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/TextCodecs.h"
#include "scripting-api/Core/StringFormatter.h"

namespace game
{
namespace
{
sys::Object* I(int32_t value)
{
    return sys::Box<int32_t>(value);
}

void OnPopupClosed(int32_t)
{
    // The popup only tells; the reconnection does not wait for it.
}

void RequestTimedOut(void* context)
{
    if (NetworkClient* client = static_cast<NetworkClient*>(context))
        client->OnRequestTimeout();
}

core::string Utf8(const sys::String* text)
{
    const std::string converted = BrumeEngine::ToUTF8(text);
    return core::string(converted.c_str(), converted.size());
}
} // namespace

void NetworkClient::Init(NetworkManager* manager, NetworkListener* listener)
{
    m_Manager = manager;
    m_Listener = listener;
    PendingRequests::ClearAll();
    PendingRequestWatcher::Attach(get_gameObject(), &RequestTimedOut, this, kRequestTimeoutSeconds);
}

void NetworkClient::Update()
{
    if (m_Manager == nullptr)
        return;
    const float now = static_cast<float>(NetClock::Now());
    CheckProbeTimeouts(now);
    NetEvent event;
    if (!m_Manager->Poll(now, &event))
        return;
    Route(event);
}

void NetworkClient::Route(NetEvent& event)
{
    switch (event.type)
    {
        case kNetEventClosed:
            OnChannelClosed(event.channel);
            break;
        case kNetEventMessage:
        {
            PacketReader reader(event);
            if (event.messageId == 9 || event.messageId == 4 || event.messageId == 1002)
            {
                // The server's bytes: a short body is logged, never raised.
                try
                {
                    OnSystemMessage(event.messageId, event.channel, reader);
                }
                catch (const sys::ScriptException&)
                {
                    GameLog::ErrorFormat("[Net] system message {0} on channel {1} is malformed ({2} bytes)",
                                         {I(event.messageId), I(event.channel), I(static_cast<int32_t>(event.body.size()))});
                    if (event.messageId == 4 && m_Manager != nullptr)
                    {
                        m_Manager->CloseChannel(event.channel);
                        if (m_Listener != nullptr)
                            m_Listener->OnDisconnected(false);
                    }
                }
            }
            else
                OnChannelMessage(event.messageId, event.channel, reader);
            break;
        }
        case kNetEventConnectResult:
            OnConnectResult(event.flag, event.channel);
            break;
        default:
            break;
    }
}

void NetworkClient::CheckProbeTimeouts(float now)
{
    if (!m_ResumeCheckActive || m_Manager == nullptr)
        return;
    for (int32_t channel = 1; channel <= 4; ++channel)
    {
        if (m_Manager->IsProbePending(channel) && now - m_Manager->GetProbeTime(channel) > kProbeTimeoutSeconds)
        {
            GameLog::Error("[Net] the resume check was not answered; closing the channels");
            for (int32_t other = 1; other <= 4; ++other)
                m_Manager->ClearProbe(other);
            CloseAll();
            return;
        }
    }
}

void NetworkClient::CloseAll()
{
    m_ResumeCheckActive = false;
    if (m_Manager != nullptr)
        for (int32_t channel = 1; channel <= 4; ++channel)
            m_Manager->CloseChannel(channel);
    if (m_Listener != nullptr)
        m_Listener->OnDisconnected(true);
}

void NetworkClient::OnConnectResult(bool success, int32_t channel)
{
    if (channel == 0 && success)
    {
        PacketWriter login = m_Manager->CreatePacket(1001, kFramePlain);
        login.WriteByte(0);
        login.WriteInt32(0);
        login.SendOnChannel0(0);
        return;
    }
    if (channel >= 1 && channel <= 4 && success && m_Manager->IsChannelPaused(channel))
    {
        GameLog::WarningFormat("[Net] channel {0} connected again; re-authenticating", {I(channel)});
        SessionTicket ticket;
        if (!m_Manager->TryGetSessionTicket(channel, &ticket))
            return;
        PacketWriter resume = m_Manager->CreatePacket(3, kFrameEnciphered);
        resume.WriteInt32(ticket.a);
        resume.WriteInt32(ticket.b);
        resume.WriteDouble(NetClock::LocalOADate());
        resume.SendOnChannel(channel, 1);
        return;
    }
    if (m_ConnectHandler)
    {
        ConnectResult result;
        result.success = success;
        result.channel = channel;
        m_ConnectHandler(result);
    }
}

void NetworkClient::ShowLostPopup(int32_t channel, bool asTitle)
{
    const core::string format = HookTextTableGetText(kLostChannelTextId, 0);
    core::string text;
    if (!format.empty())
    {
        sys::Object* args[] = {I(channel)};
        try
        {
            text = Utf8(BrumeEngine::StringFormatter::Format(format.c_str(), args, 1));
        }
        catch (const sys::ScriptException&)
        {
            text = format; // a text-table row that is no format still tells
        }
    }
    if (asTitle)
        HookPopupShow(0, &OnPopupClosed, core::string(), text, 0.0f);
    else
        HookPopupShow(0, &OnPopupClosed, text, core::string(), 0.0f);
}

void NetworkClient::OnChannelClosed(int32_t channel)
{
    GameLog::WarningFormat("[Net] channel {0} closed", {I(channel)});
    PendingRequests::ClearAll();
    if (channel >= 2 && channel <= 4)
    {
        if (m_Listener != nullptr)
            m_Listener->OnSubChannelClosed();
        GameLog::InfoFormat("[Net] telling the player that channel {0} was lost", {I(channel)});
        ShowLostPopup(channel, false);
    }
    else if (channel == 1)
        OnMainChannelLost(1, true);
}

void NetworkClient::OnSystemMessage(uint16_t messageId, int32_t channel, PacketReader& reader)
{
    switch (messageId)
    {
        case 1002:
        {
            const uint8_t result = reader.ReadByte();
            m_Manager->CloseChannel(m_LoginSlot);
            if (result != 0)
            {
                GameLog::ErrorFormat("[Net] the login server refused with {0}", {I(result)});
                return;
            }
            m_LoginSlot = 1;
            const uint32_t address = reader.ReadUInt32();
            const uint16_t port = reader.ReadUInt16();
            m_Manager->SetEndpointIp(1, address, port);
            break;
        }
        case 9:
            m_ResumeCheckActive = false;
            GameLog::WarningFormat("[Net] resume check answered on channel {0}", {I(channel)});
            m_Manager->ClearProbe(channel);
            break;
        case 4:
        {
            const uint8_t refused = reader.ReadByte();
            if (refused != 0)
            {
                m_Manager->CloseChannel(channel);
                GameLog::ErrorFormat("[Net] channel {0}: re-authentication refused", {I(channel)});
                if (m_Listener != nullptr)
                    m_Listener->OnDisconnected(false);
                return;
            }
            const int32_t a = reader.ReadInt32();
            const int32_t b = reader.ReadInt32();
            m_Manager->SetSessionTicket(channel, a, b);
            m_Manager->SetChannelPaused(channel, false);
            GameLog::WarningFormat("[Net] channel {0} re-authenticated", {I(channel)});
            if (m_Listener != nullptr)
                m_Listener->OnReauthenticated();
            break;
        }
        default:
            break;
    }
}

void NetworkClient::OnChannelMessage(uint16_t messageId, int32_t channel, PacketReader& reader)
{
    const int32_t slot = channel >= 2 && channel <= 4 ? channel : 1;
    if (!m_Handlers[slot])
        return;
    core::string report;
    try
    {
        m_Handlers[slot](messageId, reader);
        return;
    }
    catch (const sys::ScriptException& raised)
    {
        report = HandlerErrorReport::Text(raised.Get());
    }
    catch (const std::exception& raised)
    {
        report = HandlerErrorReport::Text("std::exception", raised.what(), nullptr);
    }
    GameLog::ErrorFormat("[Net] the handler of message {0} on channel {1} failed: {2}",
                         {I(messageId), I(channel), sys::String::NewUTF8(report.c_str())});
    ErrorFileLog::Append(report.c_str());
    if (m_Listener != nullptr)
        m_Listener->OnHandlerError(report);
}

void NetworkClient::OnApplicationPause(bool paused)
{
    GameLog::InfoFormat("[Net] application paused: {0}", {sys::Box<bool>(paused)});
    if (paused)
        return;
    GameScreen::SetSleepTimeout(-1);
    GameScreen::SetOrientationEnabled(3, true);
    GameScreen::SetOrientationEnabled(4, true);
    GameScreen::SetOrientationEnabled(1, false);
    GameScreen::SetOrientationEnabled(2, false);
    GameScreen::RequestOrientation(5);
    if (m_Manager == nullptr || m_ResumeCheckActive)
        return;
    m_ResumeCheckActive = true;
    const float now = static_cast<float>(NetClock::Now());
    for (int32_t channel = 1; channel <= 4; ++channel)
        m_Manager->SendResumeProbe(channel, now);
}

void NetworkClient::OnMainChannelLost(int32_t channel, bool notify)
{
    if (!notify || m_Manager == nullptr || m_Manager->IsChannelPaused(channel))
        return;
    m_Manager->SetChannelPaused(channel, true);
    if (m_Listener != nullptr)
        m_Listener->OnMainChannelLost([this] { ReconnectPausedChannels(); });
    else
        ReconnectPausedChannels();
    GameLog::InfoFormat("[Net] channel {0} lost; reconnecting", {I(channel)});
    ShowLostPopup(channel, true);
}

void NetworkClient::ReconnectPausedChannels()
{
    GameLog::Warning("[Net] reconnecting paused channels");
    if (m_Manager == nullptr)
        return;
    if (!m_Manager->IsChannelPaused(1) && !m_Manager->IsChannelPaused(2) && !m_Manager->IsChannelPaused(3))
        return;
    for (int32_t channel = 1; channel <= 4; ++channel)
        if (m_Manager->IsChannelPaused(channel))
            m_Manager->ConnectChannel(nullptr, channel);
}

void NetworkClient::OnRequestTimeout()
{
    if (m_Listener != nullptr)
        m_Listener->OnRequestTimeout();
}

void NetworkClient::DisconnectAll()
{
    NetworkManager::get_Instance()->CloseAllChannels();
    GameLog::Info("[Net] all channels closed");
}

void NetworkClient::InvokeLater(NetCallback action, float delaySeconds)
{
    m_DelayedAction = std::move(action);
    Invoke("RunLater", delaySeconds);
}

void NetworkClient::RunLater()
{
    NetCallback action = std::move(m_DelayedAction);
    m_DelayedAction = nullptr;
    if (action)
        action();
}

core::string HandlerErrorReport::Text(const char* typeName, const char* message, const char* stackTrace)
{
    core::string text = "Error: ";
    text += message != nullptr ? message : "";
    text += "\nType: ";
    text += typeName != nullptr ? typeName : "";
    // Stack lines name their method before " [0x" and their arguments
    // after " (".
    const std::string trace = stackTrace != nullptr ? stackTrace : "";
    size_t start = 0;
    for (int32_t line = 0; line <= 10 && start <= trace.size(); ++line)
    {
        size_t end = trace.find('\n', start);
        if (end == std::string::npos)
            end = trace.size();
        std::string current = trace.substr(start, end - start);
        const size_t marker = current.find(" [0x");
        if (marker != std::string::npos && marker > 0)
        {
            std::string kept = current.substr(0, marker);
            const size_t second = kept.find(" (");
            if (second != std::string::npos && second > 0)
                kept = kept.substr(0, second);
            text += "\n";
            text += kept.c_str();
        }
        if (end == trace.size())
            break;
        start = end + 1;
    }
    return text;
}

core::string HandlerErrorReport::Text(sys::Object* exception)
{
    if (exception == nullptr)
        return Text("", "", nullptr);
    const sys::ScriptClass* klass = exception->GetClass();
    std::string typeName;
    if (klass->nameSpace != nullptr && klass->nameSpace[0] != '\0')
        typeName = std::string(klass->nameSpace) + ".";
    typeName += klass->name;
    std::string message, trace;
    if (exception->IsInstanceOf(sys::Exception::StaticClass()))
    {
        const sys::Exception* raised = static_cast<const sys::Exception*>(exception);
        message = BrumeEngine::ToUTF8(raised->get_Message());
        trace = BrumeEngine::ToUTF8(raised->get_StackTrace());
    }
    return Text(typeName.c_str(), message.c_str(), trace.c_str());
}
} // namespace game

BRUME_SCRIPT_CLASS_IMPL(game::NetworkClient, "Game.dll", "", [](sys::ClassBuilder<game::NetworkClient>& c) {
    c.Method("Update", &game::NetworkClient::Update)
        .Method("OnApplicationPause", &game::NetworkClient::OnApplicationPause)
        .Method("OnApplicationQuit", &game::NetworkClient::OnApplicationQuit)
        .Method("RunLater", &game::NetworkClient::RunLater);
})
