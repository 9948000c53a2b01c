#include "platform/scripting-runtime/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sys
{
std::string IpAddress::ToString() const
{
    char text[INET6_ADDRSTRLEN] = {};
    if (inet_ntop(family, bytes, text, sizeof(text)) == nullptr)
        return std::string();
    return text;
}

bool IpAddress::Parse(const char* text, IpAddress* out)
{
    IpAddress address;
    if (inet_pton(AF_INET, text, address.bytes) == 1)
        address.family = AF_INET;
    else if (inet_pton(AF_INET6, text, address.bytes) == 1)
        address.family = AF_INET6;
    else
        return false;
    *out = address;
    return true;
}

namespace
{
class SystemResolver : public HostResolver
{
public:
    bool Resolve(const char* host, std::vector<IpAddress>* addresses, std::string* error) override
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int code = getaddrinfo(host, nullptr, &hints, &found);
        if (code != 0)
        {
            *error = gai_strerror(code);
            return false;
        }
        for (addrinfo* at = found; at != nullptr; at = at->ai_next)
        {
            IpAddress address;
            address.family = at->ai_family;
            if (at->ai_family == AF_INET)
                std::memcpy(address.bytes, &reinterpret_cast<sockaddr_in*>(at->ai_addr)->sin_addr, 4);
            else if (at->ai_family == AF_INET6)
                std::memcpy(address.bytes, &reinterpret_cast<sockaddr_in6*>(at->ai_addr)->sin6_addr, 16);
            else
                continue;
            addresses->push_back(address);
        }
        freeaddrinfo(found);
        return true;
    }
};

HostResolver*& InstalledResolver()
{
    static HostResolver* resolver = nullptr;
    return resolver;
}

void SetTimeout(int socket, int option, int milliseconds)
{
    timeval value{};
    value.tv_sec = milliseconds / 1000;
    value.tv_usec = (milliseconds % 1000) * 1000;
    setsockopt(socket, SOL_SOCKET, option, &value, sizeof(value));
}
} // namespace

HostResolver* GetHostResolver()
{
    static SystemResolver system;
    HostResolver* installed = InstalledResolver();
    return installed != nullptr ? installed : &system;
}

void SetHostResolver(HostResolver* resolver)
{
    InstalledResolver() = resolver;
}

TcpClient::TcpClient(int family) : m_Family(family) {}

TcpClient::~TcpClient()
{
    Close();
}

bool TcpClient::BeginConnect(const std::vector<IpAddress>& addresses, uint16_t port, std::string* error)
{
    Close();
    m_Addresses = addresses;
    m_Next = 0;
    m_Port = port;
    if (m_Addresses.empty())
    {
        *error = "no address to connect to";
        return false;
    }
    return StartNext(error);
}

bool TcpClient::StartNext(std::string* error)
{
    while (m_Next < m_Addresses.size())
    {
        const IpAddress& address = m_Addresses[m_Next++];
        if (m_Family != 0 && address.family != m_Family)
        {
            *error = "address of another family";
            continue;
        }
        if (m_Socket >= 0)
            ::close(m_Socket);
        m_Socket = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
        if (m_Socket < 0)
        {
            *error = std::strerror(errno);
            continue;
        }
        // The kernel's buffers stay as they are; tests shrink them on the peer.
        sockaddr_storage target{};
        socklen_t size = 0;
        if (address.family == AF_INET)
        {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&target);
            v4->sin_family = AF_INET;
            v4->sin_port = htons(m_Port);
            std::memcpy(&v4->sin_addr, address.bytes, 4);
            size = sizeof(sockaddr_in);
        }
        else
        {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&target);
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(m_Port);
            std::memcpy(&v6->sin6_addr, address.bytes, 16);
            size = sizeof(sockaddr_in6);
        }
        if (::connect(m_Socket, reinterpret_cast<sockaddr*>(&target), size) == 0 || errno == EINPROGRESS)
        {
            m_Connecting = true;
            return true;
        }
        *error = std::strerror(errno);
    }
    if (m_Socket >= 0)
        ::close(m_Socket);
    m_Socket = -1;
    m_Connecting = false;
    return false;
}

TcpClient::ConnectState TcpClient::PollConnect(std::string* error)
{
    if (m_Connected)
        return kConnectDone;
    if (!m_Connecting || m_Socket < 0)
    {
        *error = "no connect under way";
        return kConnectFailed;
    }
    pollfd entry{m_Socket, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, 0);
    if (ready == 0)
        return kConnectPending;
    int code = 0;
    socklen_t size = sizeof(code);
    if (ready < 0 || getsockopt(m_Socket, SOL_SOCKET, SO_ERROR, &code, &size) != 0)
        code = errno;
    if (code == 0)
    {
        // Blocking from here on, bounded by the time-outs.
        const int flags = fcntl(m_Socket, F_GETFL);
        fcntl(m_Socket, F_SETFL, flags & ~O_NONBLOCK);
        const int on = 1;
        setsockopt(m_Socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        m_Connecting = false;
        m_Connected = true;
        return kConnectDone;
    }
    *error = std::strerror(code);
    if (StartNext(error))
        return kConnectPending;
    return kConnectFailed;
}

void TcpClient::SetSendTimeout(int milliseconds)
{
    if (m_Socket >= 0)
        SetTimeout(m_Socket, SO_SNDTIMEO, milliseconds);
}

void TcpClient::SetReceiveTimeout(int milliseconds)
{
    if (m_Socket >= 0)
        SetTimeout(m_Socket, SO_RCVTIMEO, milliseconds);
}

int32_t TcpClient::Available() const
{
    int count = 0;
    if (m_Socket < 0 || ioctl(m_Socket, FIONREAD, &count) != 0)
        return 0;
    return count;
}

int32_t TcpClient::Read(uint8_t* buffer, int32_t count)
{
    if (m_Socket < 0)
        return -1;
    for (;;)
    {
        const ssize_t got = ::recv(m_Socket, buffer, static_cast<size_t>(count), 0);
        if (got < 0 && errno == EINTR)
            continue;
        return static_cast<int32_t>(got);
    }
}

bool TcpClient::WriteAll(const uint8_t* bytes, size_t count, std::string* error)
{
    if (m_Socket < 0 || !m_Connected)
    {
        *error = "not connected";
        return false;
    }
    size_t sent = 0;
    while (sent < count)
    {
        const ssize_t done = ::send(m_Socket, bytes + sent, count - sent, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
        {
            *error = done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? "send timed out" : std::strerror(errno);
            m_Connected = false;
            return false;
        }
        sent += static_cast<size_t>(done);
    }
    return true;
}

int TcpClient::PollReadable() const
{
    if (m_Socket < 0)
        return -1;
    pollfd entry{m_Socket, POLLIN, 0};
    const int ready = ::poll(&entry, 1, 0);
    if (ready < 0)
        return -1;
    return ready > 0 ? 1 : 0;
}

int TcpClient::PeekOne() const
{
    if (m_Socket < 0)
        return -1;
    uint8_t byte = 0;
    const ssize_t got = ::recv(m_Socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got < 0)
        return -1;
    return got > 0 ? 1 : 0;
}

void TcpClient::Shutdown()
{
    if (m_Socket >= 0)
        ::shutdown(m_Socket, SHUT_RDWR);
}

void TcpClient::Close()
{
    if (m_Socket >= 0)
        ::close(m_Socket);
    m_Socket = -1;
    m_Connected = false;
    m_Connecting = false;
}
} // namespace sys
