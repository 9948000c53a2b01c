#include "Modules/BrumeWebRequest/tests/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/oid.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>
#include <strings.h>

// One server-side TLS connection over a socket.
struct TestTlsSession
{
    mbedtls_ssl_context ssl;
    int socket;
};

namespace
{
constexpr int kReadTimeoutMs = 5000;
constexpr size_t kMaxRequestBytes = 64u << 20;

struct Stream
{
    int socket;
    TestTlsSession* tls;
};

bool ReadSome(const Stream& stream, std::string& into)
{
    char buffer[16384];
    ssize_t got = 0;
    if (stream.tls != nullptr && mbedtls_ssl_get_bytes_avail(&stream.tls->ssl) != 0)
        got = mbedtls_ssl_read(&stream.tls->ssl, reinterpret_cast<unsigned char*>(buffer), sizeof(buffer));
    else
    {
        pollfd entry{stream.socket, POLLIN, 0};
        if (poll(&entry, 1, kReadTimeoutMs) <= 0)
            return false;
        got = stream.tls != nullptr
                  ? mbedtls_ssl_read(&stream.tls->ssl, reinterpret_cast<unsigned char*>(buffer), sizeof(buffer))
                  : recv(stream.socket, buffer, sizeof(buffer), 0);
    }
    if (got <= 0)
        return false;
    into.append(buffer, size_t(got));
    return into.size() <= kMaxRequestBytes;
}

int SendCallback(void* context, const unsigned char* bytes, size_t length)
{
    const ssize_t sent = send(*static_cast<int*>(context), bytes, length, MSG_NOSIGNAL);
    return sent < 0 ? MBEDTLS_ERR_NET_SEND_FAILED : int(sent);
}

int ReceiveCallback(void* context, unsigned char* bytes, size_t length)
{
    const int socket = *static_cast<int*>(context);
    pollfd entry{socket, POLLIN, 0};
    if (poll(&entry, 1, kReadTimeoutMs) <= 0)
        return MBEDTLS_ERR_NET_RECV_FAILED;
    const ssize_t got = recv(socket, bytes, length, 0);
    return got < 0 ? MBEDTLS_ERR_NET_RECV_FAILED : int(got);
}

// The server's side of TLS: its certificate chain and key, shared by all
// connections.
struct TlsServerConfig
{
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_x509_crt chain;
    mbedtls_pk_context key;
    mbedtls_ssl_config config;

    TlsServerConfig()
    {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
        mbedtls_x509_crt_init(&chain);
        const TestTlsIdentity& identity = TestTlsIdentity::Get();
        mbedtls_x509_crt_parse(&chain, reinterpret_cast<const unsigned char*>(identity.ServerCertificatePem().c_str()),
                               identity.ServerCertificatePem().size() + 1);
        mbedtls_pk_init(&key);
        mbedtls_pk_parse_key(&key, reinterpret_cast<const unsigned char*>(identity.ServerKeyPem().c_str()),
                             identity.ServerKeyPem().size() + 1, nullptr, 0);
        mbedtls_ssl_config_init(&config);
        mbedtls_ssl_config_defaults(&config, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM,
                                    MBEDTLS_SSL_PRESET_DEFAULT);
        mbedtls_ssl_conf_rng(&config, mbedtls_ctr_drbg_random, &drbg);
        mbedtls_ssl_conf_own_cert(&config, &chain, &key);
    }

    static TlsServerConfig& Get()
    {
        static TlsServerConfig config;
        return config;
    }
};

// Fills `data` until it holds `want` bytes from `offset` on.
bool Need(const Stream& socket, std::string& data, size_t offset, size_t want)
{
    while (data.size() < offset + want)
        if (!ReadSome(socket, data))
            return false;
    return true;
}

bool ReadRequest(const Stream& socket, TestHttpRequest& request)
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
        const ssize_t wrote =
            m_Tls != nullptr
                ? mbedtls_ssl_write(&m_Tls->ssl, reinterpret_cast<const unsigned char*>(bytes.data() + sent),
                                    bytes.size() - sent)
                : send(m_Socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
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

TestHttpServer::TestHttpServer(Handler handler, bool tls) : m_Handler(std::move(handler)), m_Tls(tls)
{
    if (m_Tls)
        TlsServerConfig::Get();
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
    return std::string(m_Tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + path;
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
    TestTlsSession session{};
    session.socket = socket;
    TestTlsSession* tls = nullptr;
    bool ready = true;
    if (m_Tls)
    {
        tls = &session;
        mbedtls_ssl_init(&session.ssl);
        mbedtls_ssl_setup(&session.ssl, &TlsServerConfig::Get().config);
        mbedtls_ssl_set_bio(&session.ssl, &session.socket, SendCallback, ReceiveCallback, nullptr);
        // A client that refuses the certificate ends the handshake here.
        ready = mbedtls_ssl_handshake(&session.ssl) == 0;
    }
    TestHttpRequest request;
    if (ready && ReadRequest(Stream{socket, tls}, request))
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Requests.push_back(request);
        }
        TestHttpConnection connection(socket, tls);
        m_Handler(request, connection);
    }
    if (tls != nullptr)
    {
        mbedtls_ssl_close_notify(&session.ssl);
        mbedtls_ssl_free(&session.ssl);
    }
    shutdown(socket, SHUT_WR);
    close(socket);
}

namespace
{
std::string MakeCertificate(mbedtls_pk_context& subjectKey, mbedtls_pk_context& issuerKey, const char* subject,
                            const char* issuer, bool authority, mbedtls_ctr_drbg_context& drbg, const char* serial)
{
    mbedtls_x509write_cert writer;
    mbedtls_x509write_crt_init(&writer);
    mbedtls_x509write_crt_set_version(&writer, MBEDTLS_X509_CRT_VERSION_3);
    mbedtls_mpi number;
    mbedtls_mpi_init(&number);
    mbedtls_mpi_read_string(&number, 10, serial);
    mbedtls_x509write_crt_set_serial(&writer, &number);
    mbedtls_x509write_crt_set_validity(&writer, "20200101000000", "20491231235959");
    mbedtls_x509write_crt_set_subject_name(&writer, subject);
    mbedtls_x509write_crt_set_issuer_name(&writer, issuer);
    mbedtls_x509write_crt_set_subject_key(&writer, &subjectKey);
    mbedtls_x509write_crt_set_issuer_key(&writer, &issuerKey);
    mbedtls_x509write_crt_set_md_alg(&writer, MBEDTLS_MD_SHA256);
    mbedtls_x509write_crt_set_basic_constraints(&writer, authority ? 1 : 0, -1);
    if (authority)
        mbedtls_x509write_crt_set_key_usage(&writer, MBEDTLS_X509_KU_KEY_CERT_SIGN | MBEDTLS_X509_KU_CRL_SIGN);
    else
    {
        // subjectAltName: iPAddress 127.0.0.1
        const unsigned char alternativeName[] = {0x30, 0x06, 0x87, 0x04, 0x7f, 0x00, 0x00, 0x01};
        mbedtls_x509write_crt_set_extension(&writer, MBEDTLS_OID_SUBJECT_ALT_NAME,
                                            MBEDTLS_OID_SIZE(MBEDTLS_OID_SUBJECT_ALT_NAME), 0, alternativeName,
                                            sizeof(alternativeName));
    }
    unsigned char pem[4096] = {};
    mbedtls_x509write_crt_pem(&writer, pem, sizeof(pem), mbedtls_ctr_drbg_random, &drbg);
    mbedtls_mpi_free(&number);
    mbedtls_x509write_crt_free(&writer);
    return reinterpret_cast<const char*>(pem);
}

void MakeKey(mbedtls_pk_context& key, mbedtls_ctr_drbg_context& drbg)
{
    mbedtls_pk_init(&key);
    mbedtls_pk_setup(&key, mbedtls_pk_info_from_type(MBEDTLS_PK_ECKEY));
    mbedtls_ecp_gen_key(MBEDTLS_ECP_DP_SECP256R1, mbedtls_pk_ec(key), mbedtls_ctr_drbg_random, &drbg);
}
} // namespace

TestTlsIdentity& TestTlsIdentity::Get()
{
    static TestTlsIdentity identity;
    return identity;
}

TestTlsIdentity::TestTlsIdentity()
{
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_entropy_init(&entropy);
    mbedtls_ctr_drbg_init(&drbg);
    mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
    mbedtls_pk_context caKey;
    mbedtls_pk_context serverKey;
    MakeKey(caKey, drbg);
    MakeKey(serverKey, drbg);
    m_CaPem = MakeCertificate(caKey, caKey, "CN=Brume Test Authority", "CN=Brume Test Authority", true, drbg, "1");
    m_ServerPem = MakeCertificate(serverKey, caKey, "CN=127.0.0.1", "CN=Brume Test Authority", false, drbg, "2");
    unsigned char pem[4096] = {};
    mbedtls_pk_write_key_pem(&serverKey, pem, sizeof(pem));
    m_KeyPem = reinterpret_cast<const char*>(pem);
    mbedtls_pk_free(&caKey);
    mbedtls_pk_free(&serverKey);
    mbedtls_ctr_drbg_free(&drbg);
    mbedtls_entropy_free(&entropy);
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
