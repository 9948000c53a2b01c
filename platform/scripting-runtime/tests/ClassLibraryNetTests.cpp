// The class library's network pieces: AES-128 ECB with PKCS7, random keys,
// Base64, UTF-16LE and ASCII, GUID bytes, OLE dates, and the TCP client over
// a listener on 127.0.0.1 (ephemeral ports only).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/scripting-runtime/Crypto.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/Sockets.h"
#include "platform/scripting-runtime/TextCodecs.h"

namespace
{
std::vector<uint8_t> Hex(const char* text)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; text[i] != '\0' && text[i + 1] != '\0'; i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(text + i, 2), nullptr, 16)));
    return out;
}

TEST(ClassLibraryCrypto, Fips197VectorAndPaddedSizes)
{
    const std::vector<uint8_t> key = Hex("000102030405060708090a0b0c0d0e0f");
    const std::vector<uint8_t> plain = Hex("00112233445566778899aabbccddeeff");
    sys::Aes128Ecb aes(key.data());
    uint8_t out[32];
    aes.EncryptPkcs7(plain.data(), plain.size(), out);
    EXPECT_EQ(Hex("69c4e0d86a7b0430d8cdb78070b4c55a"), std::vector<uint8_t>(out, out + 16));

    for (size_t size : {0u, 1u, 15u, 16u, 17u, 300u})
    {
        SCOPED_TRACE(size);
        std::vector<uint8_t> data(size);
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>(i * 7);
        const size_t padded = sys::Aes128Ecb::PaddedSize(size);
        EXPECT_EQ(padded, (size / 16 + 1) * 16);
        std::vector<uint8_t> cipher(padded), back(padded);
        aes.EncryptPkcs7(data.data(), size, cipher.data());
        size_t plainSize = 999;
        ASSERT_TRUE(aes.DecryptPkcs7(cipher.data(), padded, back.data(), &plainSize));
        EXPECT_EQ(size, plainSize);
        EXPECT_EQ(data, std::vector<uint8_t>(back.begin(), back.begin() + static_cast<long>(plainSize)));
    }
}

TEST(ClassLibraryCrypto, DecryptRefusesBadLengthsAndPaddings)
{
    uint8_t key[16] = {1, 2, 3};
    sys::Aes128Ecb aes(key);
    uint8_t block[32] = {}, out[32];
    size_t plainSize = 0;
    EXPECT_FALSE(aes.DecryptPkcs7(block, 0, out, &plainSize));
    EXPECT_FALSE(aes.DecryptPkcs7(block, 15, out, &plainSize));
    EXPECT_FALSE(aes.DecryptPkcs7(block, 17, out, &plainSize));
    // Padding bytes 0, 17, and a run that disagrees.
    const struct
    {
        uint8_t last[16];
    } kBad[] = {{{0}},
                {{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 17}},
                {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 3, 3}}};
    for (const auto& row : kBad)
    {
        aes.EncryptBlocks(row.last, 16, block);
        EXPECT_FALSE(aes.DecryptPkcs7(block, 16, out, &plainSize));
    }
}

TEST(ClassLibraryCrypto, RandomKeysDifferAndBase64Checks)
{
    uint8_t a[16], b[16];
    sys::RandomBytes(a, sizeof(a));
    sys::RandomBytes(b, sizeof(b));
    EXPECT_NE(0, std::memcmp(a, b, sizeof(a)));

    uint8_t out[16];
    size_t written = 0;
    ASSERT_TRUE(sys::Base64Decode("YWJj", 4, out, &written));
    EXPECT_EQ(std::string("abc"), std::string(reinterpret_cast<char*>(out), written));
    EXPECT_FALSE(sys::Base64Decode("Y$jj", 4, out, &written));
    EXPECT_FALSE(sys::Base64Decode("YWJ", 3, out, &written));
}

TEST(ClassLibraryText, Utf16AndAscii)
{
    const char16_t units[] = {u'a', u'\u00E9', 0xD83D, 0xDE00};
    uint8_t wide[8];
    sys::EncodeUtf16LE(units, 4, wide);
    EXPECT_EQ(Hex("6100e9003dd800de"), std::vector<uint8_t>(wide, wide + 8));
    sys::Ref<sys::String> back = sys::DecodeUtf16LE(wide, 8);
    ASSERT_EQ(4, back->Length());
    EXPECT_EQ(0, std::memcmp(units, back->Chars(), sizeof(units)));
    // An odd byte count ends in a replacement character.
    sys::Ref<sys::String> odd = sys::DecodeUtf16LE(wide, 3);
    ASSERT_EQ(2, odd->Length());
    EXPECT_EQ(u'\uFFFD', odd->Chars()[1]);

    uint8_t narrow[4];
    sys::EncodeAscii(units, 4, narrow);
    EXPECT_EQ(Hex("613f3f3f"), std::vector<uint8_t>(narrow, narrow + 4));
    const uint8_t high[] = {'x', 0x80, 0xFF};
    sys::Ref<sys::String> ascii = sys::DecodeAscii(high, 3);
    EXPECT_EQ(std::u16string(u"x??"), std::u16string(ascii->Chars(), 3));
}

TEST(ClassLibraryText, GuidBytesAndOleDates)
{
    uint8_t g[16];
    ASSERT_TRUE(sys::ParseGuid("00112233-4455-6677-8899-AABBCCDDEEFF", g));
    EXPECT_EQ(Hex("33221100554477668899aabbccddeeff"), std::vector<uint8_t>(g, g + 16));
    char text[37];
    sys::FormatGuid(g, text);
    EXPECT_STREQ("00112233-4455-6677-8899-aabbccddeeff", text);
    EXPECT_TRUE(sys::ParseGuid("{00112233-4455-6677-8899-aabbccddeeff}", g));
    for (const char* bad : {"", "00112233-4455-6677-8899-aabbccddeef", "00112233-4455-6677-8899-aabbccddeefg",
                            "001122334-455-6677-8899-aabbccddeeff", "00112233-4455-6677-8899-aabbccddeeff0"})
        EXPECT_FALSE(sys::ParseGuid(bad, g)) << bad;
    EXPECT_FALSE(sys::ParseGuid(nullptr, g));

    EXPECT_DOUBLE_EQ(0.0, sys::ToOADate(1899, 12, 30, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(2.25, sys::ToOADate(1900, 1, 1, 6, 0, 0, 0));
    EXPECT_DOUBLE_EQ(45658.5, sys::ToOADate(2025, 1, 1, 12, 0, 0, 0));
    // Before the epoch the fraction counts forwards from the day.
    EXPECT_DOUBLE_EQ(-1.25, sys::ToOADate(1899, 12, 29, 6, 0, 0, 0));
    EXPECT_TRUE(sys::IsValidOADate(sys::NowOADate()));
    EXPECT_FALSE(sys::IsValidOADate(-657435.0));
    EXPECT_FALSE(sys::IsValidOADate(2958466.0));
}

// A listener on 127.0.0.1 with an ephemeral port.
class Listener
{
public:
    Listener()
    {
        m_Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_Socket, 4);
        socklen_t size = sizeof(address);
        ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(m_Socket); }
    int Accept() { return ::accept4(m_Socket, nullptr, nullptr, SOCK_CLOEXEC); }
    uint16_t port = 0;

private:
    int m_Socket = -1;
};

std::vector<sys::IpAddress> Loopback()
{
    sys::IpAddress address;
    EXPECT_TRUE(sys::IpAddress::Parse("127.0.0.1", &address));
    return {address};
}

// Polls the connect for at most two seconds.
sys::TcpClient::ConnectState Finish(sys::TcpClient& client, std::string* failure = nullptr)
{
    std::string local;
    std::string& error = failure != nullptr ? *failure : local;
    for (int i = 0; i < 2000; ++i)
    {
        const auto state = client.PollConnect(&error);
        if (state != sys::TcpClient::kConnectPending)
            return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return sys::TcpClient::kConnectPending;
}

TEST(ClassLibraryTcp, ConnectLivenessAndClosedPeer)
{
    Listener listener;
    sys::TcpClient client(AF_INET);
    std::string error;
    ASSERT_TRUE(client.BeginConnect(Loopback(), listener.port, &error)) << error;
    ASSERT_EQ(sys::TcpClient::kConnectDone, Finish(client));
    EXPECT_TRUE(client.get_Connected());
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    client.SetSendTimeout(1000);
    client.SetReceiveTimeout(1000);

    // Quiet: not readable. Data: readable and a byte to peek, still held.
    EXPECT_EQ(0, client.PollReadable());
    ASSERT_EQ(3, ::send(peer, "abc", 3, 0));
    for (int i = 0; i < 1000 && client.Available() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(1, client.PollReadable());
    EXPECT_EQ(1, client.PeekOne());
    EXPECT_EQ(3, client.Available());
    uint8_t buffer[8];
    EXPECT_EQ(3, client.Read(buffer, 8));
    ASSERT_TRUE(client.WriteAll(reinterpret_cast<const uint8_t*>("xyz"), 3, &error));
    EXPECT_EQ(3, ::recv(peer, buffer, 8, 0));

    // The peer goes: readable with nothing to peek; writing fails without
    // a signal ending the process.
    ::close(peer);
    for (int i = 0; i < 1000 && client.PollReadable() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(0, client.PeekOne());
    std::vector<uint8_t> big(1 << 20, 1);
    bool wrote = true;
    for (int i = 0; i < 8 && wrote; ++i)
        wrote = client.WriteAll(big.data(), big.size(), &error);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(client.get_Connected());
}

TEST(ClassLibraryTcp, RefusedPortAndNoAddress)
{
    uint16_t closedPort = 0;
    {
        Listener gone;
        closedPort = gone.port;
    }
    sys::TcpClient client(AF_INET);
    std::string error;
    if (client.BeginConnect(Loopback(), closedPort, &error))
    {
        EXPECT_EQ(sys::TcpClient::kConnectFailed, Finish(client, &error));
    }
    EXPECT_FALSE(client.get_Connected());
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(client.BeginConnect({}, closedPort, &error));
    // An address of another family is skipped.
    sys::TcpClient v6(AF_INET6);
    EXPECT_FALSE(v6.BeginConnect(Loopback(), closedPort, &error));
}

TEST(ClassLibraryTcp, SendTimesOutAgainstAReaderThatStops)
{
    Listener listener;
    sys::TcpClient client(AF_INET);
    std::string error;
    ASSERT_TRUE(client.BeginConnect(Loopback(), listener.port, &error));
    ASSERT_EQ(sys::TcpClient::kConnectDone, Finish(client));
    const int peer = listener.Accept();
    const int small = 4096;
    ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    ::setsockopt(client.get_Handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
    client.SetSendTimeout(100);
    std::vector<uint8_t> big(8 << 20, 2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.WriteAll(big.data(), big.size(), &error));
    EXPECT_EQ("send timed out", error);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ::close(peer);
}

struct FixedResolver : sys::HostResolver
{
    bool Resolve(const char* host, std::vector<sys::IpAddress>* addresses, std::string* error) override
    {
        asked = host;
        if (std::strcmp(host, "game.test") != 0)
        {
            *error = "unknown host";
            return false;
        }
        *addresses = Loopback();
        return true;
    }
    std::string asked;
};

TEST(ClassLibraryTcp, ResolverIsReplaceable)
{
    FixedResolver fixed;
    sys::SetHostResolver(&fixed);
    std::vector<sys::IpAddress> found;
    std::string error;
    EXPECT_TRUE(sys::GetHostResolver()->Resolve("game.test", &found, &error));
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ("127.0.0.1", found[0].ToString());
    EXPECT_FALSE(sys::GetHostResolver()->Resolve("elsewhere.test", &found, &error));
    EXPECT_EQ("unknown host", error);
    sys::SetHostResolver(nullptr);
    EXPECT_NE(&fixed, sys::GetHostResolver());
}
} // namespace
