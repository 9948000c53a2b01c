#pragma once
// The class library's TCP client and host resolution over POSIX sockets.
// The connect never blocks: BeginConnect starts it and PollConnect, asked
// from the caller's own loop, finishes it (the next address is tried when
// one fails). A connected client blocks at most its send and receive
// time-outs; a write sends every byte or fails; MSG_NOSIGNAL keeps a closed
// peer from raising SIGPIPE. Main-thread use only; no call raises.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sys
{
struct IpAddress
{
    int family = 0; // AF_INET or AF_INET6
    uint8_t bytes[16] = {};
    // Dotted decimal or the IPv6 text form.
    std::string ToString() const;
    static bool Parse(const char* text, IpAddress* out);
};

// Host names to addresses. The default asks getaddrinfo; tests install
// their own so that no test asks a name server.
class HostResolver
{
public:
    virtual ~HostResolver() = default;
    // False with a message when the name cannot be resolved.
    virtual bool Resolve(const char* host, std::vector<IpAddress>* addresses, std::string* error) = 0;
};
HostResolver* GetHostResolver();
// Null puts the getaddrinfo resolver back; the caller keeps ownership.
void SetHostResolver(HostResolver* resolver);

class TcpClient
{
public:
    enum ConnectState
    {
        kConnectPending,
        kConnectDone,
        kConnectFailed,
    };

    explicit TcpClient(int family);
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Starts the connect to the first address; false with a message when no
    // address could even be tried.
    bool BeginConnect(const std::vector<IpAddress>& addresses, uint16_t port, std::string* error);
    // Finishes the connect when the socket says so; moves on to the next
    // address on a failure.
    ConnectState PollConnect(std::string* error);
    bool get_Connected() const { return m_Connected; }

    void SetSendTimeout(int milliseconds);
    void SetReceiveTimeout(int milliseconds);

    // Bytes that a read returns at once; 0 on an error.
    int32_t Available() const;
    // Up to `count` bytes; 0 when the peer closed, -1 on an error.
    int32_t Read(uint8_t* buffer, int32_t count);
    // All bytes or false with a message (time-out, reset, closed peer); the
    // client then counts as not connected.
    bool WriteAll(const uint8_t* bytes, size_t count, std::string* error);
    // Readability without waiting: 1 readable, 0 not, -1 on an error.
    int PollReadable() const;
    // One byte looked at, not taken: 1 there, 0 closed, -1 on an error.
    int PeekOne() const;

    // Both directions, then the descriptor.
    void Shutdown();
    void Close();
    int get_Handle() const { return m_Socket; }

private:
    bool StartNext(std::string* error);

    int m_Family;
    int m_Socket = -1;
    bool m_Connected = false;
    bool m_Connecting = false;
    std::vector<IpAddress> m_Addresses;
    size_t m_Next = 0;
    uint16_t m_Port = 0;
};
} // namespace sys
