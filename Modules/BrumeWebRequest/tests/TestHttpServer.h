#pragma once
// A small HTTP/1.1 server for the web-request tests, on 127.0.0.1 and an
// ephemeral port only. Each connection runs on its own thread and answers
// one request (the connection is closed afterwards) through the handler
// the test gives. Every wait is bounded.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TestHttpRequest
{
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool chunked = false;

    // First value of a header (case-insensitive), or empty.
    std::string Header(const char* name) const;
    bool HasHeader(const char* name) const;
};

class TestHttpConnection
{
public:
    explicit TestHttpConnection(int socket) : m_Socket(socket) {}
    // Writes everything; false once the peer is gone.
    bool Write(const std::string& bytes);
    // A whole response with "Content-Length" and "Connection: close".
    void Respond(int status, const std::string& body,
                 const std::vector<std::pair<std::string, std::string>>& headers = {});
    int Socket() const { return m_Socket; }

private:
    int m_Socket;
};

class TestHttpServer
{
public:
    typedef std::function<void(const TestHttpRequest&, TestHttpConnection&)> Handler;

    explicit TestHttpServer(Handler handler);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    uint16_t Port() const { return m_Port; }
    std::string Url(const std::string& path) const;
    // Requests seen so far, in arrival order.
    std::vector<TestHttpRequest> Requests();
    size_t RequestCount();

private:
    void AcceptLoop();
    void Serve(int socket);

    Handler m_Handler;
    int m_Listener = -1;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Acceptor;
    std::mutex m_Mutex;
    std::vector<std::thread> m_Connections;
    std::vector<TestHttpRequest> m_Requests;
};

// A port on 127.0.0.1 that nothing listens on.
uint16_t UnusedLoopbackPort();
