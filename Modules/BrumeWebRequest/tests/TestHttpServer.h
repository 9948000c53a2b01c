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

struct TestTlsSession;

// A certificate authority and a 127.0.0.1 server certificate it signed,
// made with mbedTLS once per process.
class TestTlsIdentity
{
public:
    static TestTlsIdentity& Get();
    const std::string& CaPem() const { return m_CaPem; }
    const std::string& ServerCertificatePem() const { return m_ServerPem; }
    const std::string& ServerKeyPem() const { return m_KeyPem; }

private:
    TestTlsIdentity();
    std::string m_CaPem;
    std::string m_ServerPem;
    std::string m_KeyPem;
};

class TestHttpConnection
{
public:
    TestHttpConnection(int socket, TestTlsSession* tls) : m_Socket(socket), m_Tls(tls) {}
    // Writes everything; false once the peer is gone.
    bool Write(const std::string& bytes);
    // A whole response with "Content-Length" and "Connection: close".
    void Respond(int status, const std::string& body,
                 const std::vector<std::pair<std::string, std::string>>& headers = {});
    int Socket() const { return m_Socket; }

private:
    int m_Socket;
    TestTlsSession* m_Tls;
};

class TestHttpServer
{
public:
    typedef std::function<void(const TestHttpRequest&, TestHttpConnection&)> Handler;

    // With tls, connections are HTTPS with the identity's server certificate.
    explicit TestHttpServer(Handler handler, bool tls = false);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    uint16_t Port() const { return m_Port; }
    // "http://127.0.0.1:<port><path>", or https.
    std::string Url(const std::string& path) const;
    // Requests seen so far, in arrival order.
    std::vector<TestHttpRequest> Requests();
    size_t RequestCount();

private:
    void AcceptLoop();
    void Serve(int socket);

    Handler m_Handler;
    bool m_Tls = false;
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
