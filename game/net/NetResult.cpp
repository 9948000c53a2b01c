#include "game/net/NetResult.h"

#include <string>

#include "game/core/base/AppHooks.h"
#include "game/net/NetworkManager.h"
#include "game/net/PacketReader.h"

namespace game
{
NetResult::NetResult(const char* detail, int32_t localCode) : m_LocalCode(static_cast<uint16_t>(localCode))
{
    if (detail != nullptr)
    {
        m_HasDetail = true;
        m_Detail = detail;
    }
}

void NetResult::Read(NetResult* result, PacketReader& reader)
{
    const int16_t code = reader.ReadInt16();
    *result = NetResult(static_cast<uint16_t>(code), 0);
    const int32_t channel = reader.get_Channel();
    if (channel >= 1 && channel <= 4)
    {
        core::string name;
        NetworkManager::GetMessageName(channel, reader.get_MessageId(), &name);
        result->m_HasDetail = true;
        result->m_Detail = ("[ch" + std::to_string(channel) + " " + name.c_str() + "]").c_str();
    }
}

NetResult NetResult::Read(PacketReader& reader)
{
    NetResult result;
    Read(&result, reader);
    return result;
}

core::string NetResult::Composed(int32_t code) const
{
    core::string text = HookLocalizerGetText(kGenericTextId);
    text += ("(" + std::to_string(code) + ")").c_str();
    if (m_HasDetail)
    {
        text += " ";
        text += m_Detail;
    }
    return text;
}

core::string NetResult::GetServerMessage() const
{
    core::string known = HookErrorTextGetText(m_ServerCode);
    if (!known.empty())
        return known;
    return Composed(m_ServerCode);
}

core::string NetResult::GetLocalMessage() const
{
    const int32_t code = static_cast<int16_t>(m_LocalCode);
    if (code == -2)
        return ("The same request is still waiting for its answer (" + std::to_string(code) + ")").c_str();
    return Composed(code);
}

core::string NetResult::GetMessage() const
{
    if (m_ServerCode != 0)
        return GetServerMessage();
    if (m_LocalCode != 0)
        return GetLocalMessage();
    core::string text = HookLocalizerGetText(kGenericTextId);
    if (m_HasDetail)
        text += m_Detail;
    return text;
}

core::string NetResult::ToString() const
{
    return ("NetResult(server " + std::to_string(m_ServerCode) + ", local " +
            std::to_string(static_cast<int16_t>(m_LocalCode)) + ")")
        .c_str();
}
} // namespace game
