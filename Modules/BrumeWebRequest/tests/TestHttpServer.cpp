#include "Modules/BrumeWebRequest/tests/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <strings.h>

namespace
{
constexpr int kReadTimeoutMs = 5000;
constexpr size_t kMaxRequestBytes = 64u << 20;

bool ReadSome(int socket, std::string& into)
{
    pollfd entry{socket, POLLIN, 0};
    if (poll(&entry, 1, kReadTimeoutMs) <= 0)
        return false;
    char buffer[16384];
    const ssize_t got = recv(socket, buffer, sizeof(buffer), 0);
    if (got <= 0)
        return false;
    into.append(buffer, size_t(got));
    return into.size() <= kMaxRequestBytes;
}

// Fills `data` until it holds `want` bytes from `offset` on.
bool Need(int socket, std::string& data, size_t offset, size_t want)
{
    while (data.size() < offset + want)
        if (!ReadSome(socket, data))
            return false;
    return true;
}

bool ReadRequest(int socket, TestHttpRequest& request)
{
    std::string data;
    size_t end;
    while ((end = data.find("\r\n\r\n")) == std::string::npos)
        if (!ReadSome(socket, data))
            return false;
    const std::string head = data.substr(0, end);
    size_t position = head.find("\r\n");
    const std::string requestLine = head.substr(0, position);
    const size_t space1 = requestLine.find(' ');
    const size_t space2 = requestLine.find(' ', space1 + 1);
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    while (position != std::string::npos && position < head.size())
    {
        const size_t next = head.find("\r\n", position + 2);
        const std::string line = head.substr(position + 2, next == std::string::npos ? std::string::npos : next - position - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
        {
            size_t valueStart = colon + 1;
            while (valueStart < line.size() && line[valueStart] == ' ')
                ++valueStart;
            request.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
        }
        position = next;
    }
    size_t offset = end + 4;
    if (strcasecmp(request.Header("Transfer-Encoding").c_str(), "chunked") == 0)
    {
        request.chunked = true;
        for (;;)
        {
            size_t lineEnd;
            while ((lineEnd = data.find("\r\n", offset)) == std::string::npos)
                if (!ReadSome(socket, data))
                    return false;
            const size_t size = std::strtoul(data.c_str() + offset, nullptr, 16);
            offset = lineEnd + 2;
            if (!Need(socket, data, offset, size + 2))
                return false;
            request.body.append(data, offset, size);
            offset += size + 2;
            if (size == 0)
                return true;
        }
    }
    const std::string length = request.Header("Content-Length");
    const size_t size = length.empty() ? 0 : std::strtoul(length.c_str(), nullptr, 10);
    if (!Need(socket, data, offset, size))
        return false;
    request.body = data.substr(offset, size);
    return true;
}
} // namespace

std::string TestHttpRequest::Header(const char* name) const
{
    for (const auto& header : headers)
        if (strcasecmp(header.first.c_str(), name) == 0)
            return header.second;
    return std::string();
}

bool TestHttpRequest::HasHeader(const char* name) const
{
    for (const auto& header : headers)
        if (strcasecmp(header.first.c_str(), name) == 0)
            return true;
    return false;
}

bool TestHttpConnection::Write(const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size())
    {
        const ssize_t wrote = send(m_Socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            return false;
        sent += size_t(wrote);
    }
    return true;
}

void TestHttpConnection::Respond(int status, const std::string& body,
                                 const std::vector<std::pair<std::string, std::string>>& headers)
{
    std::string text = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
    for (const auto& header : headers)
        text += header.first + ": " + header.second + "\r\n";
    text += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    Write(text + body);
}

TestHttpServer::TestHttpServer(Handler handler) : m_Handler(std::move(handler))
{
    m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(m_Listener, 64);
    socklen_t length = sizeof(address);
    getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    m_Acceptor = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer()
{
    m_Stop.store(true);
    m_Acceptor.join();
    close(m_Listener);
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        connections.swap(m_Connections);
    }
    for (std::thread& connection : connections)
        connection.join();
}

std::string TestHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

std::vector<TestHttpRequest> TestHttpServer::Requests()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

size_t TestHttpServer::RequestCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests.size();
}

void TestHttpServer::AcceptLoop()
{
    while (!m_Stop.load())
    {
        pollfd entry{m_Listener, POLLIN, 0};
        if (poll(&entry, 1, 50) <= 0)
            continue;
        const int socket = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Connections.emplace_back([this, socket] { Serve(socket); });
    }
}

void TestHttpServer::Serve(int socket)
{
    TestHttpRequest request;
    if (ReadRequest(socket, request))
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Requests.push_back(request);
        }
        TestHttpConnection connection(socket);
        m_Handler(request, connection);
    }
    shutdown(socket, SHUT_WR);
    close(socket);
}

uint16_t UnusedLoopbackPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}
