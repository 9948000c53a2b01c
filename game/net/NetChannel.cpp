#include "game/net/NetChannel.h"

#include <cstring>

#include "game/core/base/GameLog.h"
#include "game/net/NetConfig.h"
#include "game/net/NetworkManager.h"
#include "game/net/PayloadCipher.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/Sockets.h"

namespace game
{
NetChannel::NetChannel() = default;

NetChannel::~NetChannel()
{
    Close();
}

void NetChannel::Open(uint32_t channelNumber, int addressFamily)
{
    if (m_Client)
        Close();
    m_Cipher.reset();
    m_Cipher.reset(new PayloadCipher());
    m_Client.reset(new sys::TcpClient(addressFamily));
    m_SendSequence = 0;
    m_ReceiveSequence = 0;
    m_ChannelNumber = channelNumber;
}

void NetChannel::Start()
{
    m_SendSequence = 0;
    m_ReceiveSequence = 0;
    if (m_Client)
    {
        m_Client->SetSendTimeout(NetConfig::kSocketTimeoutMs);
        m_Client->SetReceiveTimeout(NetConfig::kSocketTimeoutMs);
    }
    m_State = kChannelConnected;
}

void NetChannel::Close()
{
    if (m_Client)
    {
        if (m_Client->get_Connected())
            m_Client->Shutdown();
        m_Client->Close();
        m_Client.reset();
    }
    m_State = kChannelNotConnected;
    m_SendSequence = 0;
    m_ReceiveSequence = 0;
    m_Cipher.reset();
}

bool NetChannel::IsAlive() const
{
    if (!m_Client)
        return false;
    const int readable = m_Client->PollReadable();
    if (readable < 0)
        return false;
    if (readable == 0)
        return true;
    return m_Client->PeekOne() == 1;
}

bool NetChannel::get_IsConnected() const
{
    return m_Client && m_Client->get_Connected();
}

const uint8_t* NetChannel::GetKey() const
{
    return m_Cipher ? m_Cipher->get_Key() : nullptr;
}

void NetChannel::ResetKeepAlive(float now)
{
    m_KeepAliveMark = now + NetConfig::kKeepAliveSeconds;
}

size_t NetChannel::WritePayload(const SendItem& item, NetStream* stream, size_t offset)
{
    const size_t bodyAt = offset + NetConfig::kHeaderSize;
    stream->set_Position(bodyAt);
    const int32_t sequence = NextSequence(m_SendSequence);
    size_t bodySize = item.body.size();
    if (item.kind == kFrameEnciphered)
    {
        const NetBytes sealed = m_Cipher->Encrypt(item.body.data(), item.body.size());
        stream->Write(sealed.data(), sealed.size());
        bodySize = sealed.size();
    }
    else
    {
        stream->Write(item.body.data(), item.body.size());
        if (item.kind == kFrameScrambled)
            PayloadCipher::XorInPlace(stream->Data() + bodyAt, bodySize, sequence);
    }
    NetFrameHeader header;
    header.length = static_cast<uint16_t>(bodySize + NetConfig::kHeaderSize);
    header.kind = static_cast<uint8_t>(item.kind);
    header.sequence = static_cast<uint8_t>(NextSendSequence());
    header.checksum = FrameChecksum(stream->Data() + bodyAt, bodySize);
    header.messageId = item.messageId;
    WriteFrameHeader(stream->Data() + offset, header);
    return header.length;
}

NetFrameResult NetChannel::ReadFrame(const uint8_t* bytes, size_t held, NetFrameRead* out)
{
    out->body.resize_uninitialized(0);
    const NetFrameCut cut = CutFrame(bytes, held, &out->header);
    if (cut == NetFrameCut::kNeedMore)
        return NetFrameResult::kIncomplete;
    if (cut == NetFrameCut::kBadLength)
        return NetFrameResult::kBadLength;
    const NetFrameHeader& header = out->header;
    out->expectedSequence = NextReceiveSequence();
    if (header.sequence != out->expectedSequence)
        return NetFrameResult::kBadSequence;
    const size_t bodySize = header.length - NetConfig::kHeaderSize;
    if (bodySize == 0)
        return NetFrameResult::kHeaderOnly;
    const uint8_t* body = bytes + NetConfig::kHeaderSize;
    out->computedChecksum = FrameChecksum(body, bodySize);
    if (out->computedChecksum != header.checksum)
        return NetFrameResult::kBadChecksum;
    if (header.kind == kFrameEnciphered)
    {
        if (!m_Cipher || !m_Cipher->TryDecrypt(body, bodySize, &out->body))
            return NetFrameResult::kUndecipherable;
        return NetFrameResult::kDelivered;
    }
    out->body.resize_uninitialized(bodySize);
    std::memcpy(out->body.data(), body, bodySize);
    if (header.kind == kFrameScrambled)
        PayloadCipher::XorInPlace(out->body.data(), bodySize, m_ReceiveSequence);
    return NetFrameResult::kDelivered;
}
} // namespace game
