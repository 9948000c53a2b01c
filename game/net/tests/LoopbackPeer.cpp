#include "game/net/tests/LoopbackPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <mbedtls/aes.h>

namespace loopback
{
Bytes Seal(const Bytes& plain, const uint8_t* key)
{
    mbedtls_aes_context aes;
    mbedtls_aes_init(&aes);
    mbedtls_aes_setkey_enc(&aes, key, 128);
    Bytes padded = plain;
    const uint8_t pad = static_cast<uint8_t>(16 - plain.size() % 16);
    padded.insert(padded.end(), pad, pad);
    Bytes out(padded.size());
    for (size_t at = 0; at < padded.size(); at += 16)
        mbedtls_aes_crypt_ecb(&aes, MBEDTLS_AES_ENCRYPT, padded.data() + at, out.data() + at);
    mbedtls_aes_free(&aes);
    return out;
}

bool Open(const Bytes& sealed, const uint8_t* key, Bytes* plain)
{
    if (sealed.empty() || sealed.size() % 16 != 0)
        return false;
    mbedtls_aes_context aes;
    mbedtls_aes_init(&aes);
    mbedtls_aes_setkey_dec(&aes, key, 128);
    Bytes out(sealed.size());
    for (size_t at = 0; at < sealed.size(); at += 16)
        mbedtls_aes_crypt_ecb(&aes, MBEDTLS_AES_DECRYPT, sealed.data() + at, out.data() + at);
    mbedtls_aes_free(&aes);
    const uint8_t pad = out.back();
    if (pad < 1 || pad > 16)
        return false;
    for (size_t i = 0; i < pad; ++i)
        if (out[out.size() - 1 - i] != pad)
            return false;
    out.resize(out.size() - pad);
    *plain = out;
    return true;
}

Bytes EncodeFrame(uint16_t id, uint8_t kind, uint8_t sequence, const Bytes& plain, const uint8_t* key)
{
    Bytes body = plain;
    if (kind == 13)
        body = Seal(plain, key);
    else if (kind == 25)
        for (auto& b : body)
            b ^= sequence;
    uint32_t sum = 0;
    for (uint8_t b : body)
        sum += b;
    const uint16_t length = static_cast<uint16_t>(body.size() + 8);
    Bytes frame = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), kind, sequence,
                   static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(id),
                   static_cast<uint8_t>(id >> 8)};
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

Peer::Peer()
{
    m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(m_Listener, 8);
    socklen_t size = sizeof(address);
    ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_Port = ntohs(address.sin_port);
}

Peer::~Peer()
{
    for (auto& c : m_Connections)
        if (c.fd >= 0)
            ::close(c.fd);
    ::close(m_Listener);
}

void Peer::Pump()
{
    for (;;)
    {
        const int fd = ::accept4(m_Listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            break;
        Connection c;
        c.fd = fd;
        m_Connections.push_back(c);
    }
    for (size_t i = 0; i < m_Connections.size(); ++i)
        if (reading && !m_Connections[i].closed)
            Read(m_Connections[i]);
}

void Peer::Read(Connection& c)
{
    uint8_t buffer[65536];
    for (;;)
    {
        const ssize_t got = ::recv(c.fd, buffer, sizeof(buffer), 0);
        if (got == 0)
        {
            c.closed = true;
            break;
        }
        if (got < 0)
        {
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                c.closed = true;
            break;
        }
        ++c.reads;
        c.pending.insert(c.pending.end(), buffer, buffer + got);
    }
    while (c.pending.size() >= 2)
    {
        const uint16_t length = static_cast<uint16_t>(c.pending[0] | c.pending[1] << 8);
        if (length < 8 || c.pending.size() < length)
            break;
        Frame f;
        f.length = length;
        f.kind = c.pending[2];
        f.sequence = c.pending[3];
        f.checksum = static_cast<uint16_t>(c.pending[4] | c.pending[5] << 8);
        f.id = static_cast<uint16_t>(c.pending[6] | c.pending[7] << 8);
        Bytes body(c.pending.begin() + 8, c.pending.begin() + length);
        c.pending.erase(c.pending.begin(), c.pending.begin() + length);
        c.receiveSequence = c.receiveSequence < 200 ? c.receiveSequence + 1 : 1;
        uint32_t sum = 0;
        for (uint8_t b : body)
            sum += b;
        if (f.sequence != c.receiveSequence || static_cast<uint16_t>(sum) != f.checksum)
        {
            c.bad = true;
            c.badReason = "sequence or checksum";
        }
        if (f.kind == 13)
        {
            if (!c.keyKnown || !Open(body, c.key, &f.body))
            {
                c.bad = true;
                c.badReason = "undecipherable";
            }
        }
        else if (f.kind == 25)
        {
            for (auto& b : body)
                b ^= f.sequence;
            f.body = body;
        }
        else
            f.body = body;
        if (f.id == 1 && f.body.size() == 33)
        {
            std::memcpy(c.guid, f.body.data(), 16);
            std::memcpy(c.key, f.body.data() + 17, 16);
            c.keyKnown = true;
        }
        c.frames.push_back(f);
        if (f.id == 1 && answerHandshake)
        {
            if (!handshakeBodyOverride.empty())
                Send(c, 2, 14, handshakeBodyOverride);
            else
                Send(c, 2, 14,
                     {static_cast<uint8_t>(handshakeValue), static_cast<uint8_t>(handshakeValue >> 8),
                      static_cast<uint8_t>(handshakeValue >> 16), static_cast<uint8_t>(handshakeValue >> 24),
                      static_cast<uint8_t>(acceptHandshake ? 1 : 0)});
        }
        if (f.id == 3 && answerReauth)
        {
            Bytes reply = {reauthRefused};
            if (reauthRefused == 0)
                for (int32_t v : {ticketA, ticketB})
                    for (int i = 0; i < 4; ++i)
                        reply.push_back(static_cast<uint8_t>(v >> (8 * i)));
            Send(c, 4, 14, reply);
        }
        if (onFrame)
            onFrame(c, c.frames.back());
    }
}

uint8_t Peer::NextSequence(Connection& c)
{
    c.sendSequence = c.sendSequence < 200 ? c.sendSequence + 1 : 1;
    return static_cast<uint8_t>(c.sendSequence);
}

void Peer::Send(Connection& c, uint16_t id, uint8_t kind, const Bytes& body)
{
    const uint8_t sequence = NextSequence(c);
    SendRaw(c, EncodeFrame(id, kind, sequence, body, c.key));
}

void Peer::SendRaw(Connection& c, const Bytes& bytes)
{
    size_t sent = 0;
    for (int tries = 0; sent < bytes.size() && tries < 1000; ++tries)
    {
        const ssize_t done = ::send(c.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done > 0)
            sent += static_cast<size_t>(done);
        else if (done < 0 && errno != EAGAIN)
            break;
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void Peer::CloseWrite(Connection& c)
{
    ::shutdown(c.fd, SHUT_WR);
}

void Peer::Reset(Connection& c)
{
    linger hard{1, 0};
    ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    ::close(c.fd);
    c.fd = -1;
    c.closed = true;
}

void Peer::ShrinkReceiveBuffer(Connection& c)
{
    const int small = 2048;
    ::setsockopt(c.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
}

bool Peer::RunUntil(const std::function<bool()>& done, const std::function<void()>& step, int maxMilliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMilliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        Pump();
        if (step)
            step();
        Pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done();
}
} // namespace loopback
