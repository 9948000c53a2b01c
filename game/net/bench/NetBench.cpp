// The transport's two hot paths against their plain peers, as ratios:
// kind-14 frames of 16 B and 1 KiB from a loopback peer, cut, checked and
// handed out by NetworkManager::Poll, against a recv loop on a loopback
// connection that walks the same bytes by their length fields (frames per
// second); PayloadCipher::Encrypt and Decrypt of 16 B to 64 KiB against
// mbedtls_aes_crypt_ecb over the same blocks with one key schedule (bytes
// per second).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <mbedtls/aes.h>

#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "game/net/NetChannel.h"
#include "game/net/NetClock.h"
#include "game/net/NetConfig.h"
#include "game/net/NetworkManager.h"
#include "game/net/PayloadCipher.h"
#include "game/net/tests/LoopbackPeer.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace
{
constexpr int kBatch = 40; // 5 batches walk the 200 sequence numbers once

// Five batches of frames as the peer's codec makes them.
std::vector<loopback::Bytes> Batches(size_t bodySize, int32_t* sequence)
{
    std::vector<loopback::Bytes> batches(5);
    const loopback::Bytes body(bodySize, 0x5A);
    uint8_t key[16] = {};
    for (auto& batch : batches)
        for (int i = 0; i < kBatch; ++i)
        {
            *sequence = *sequence < 200 ? *sequence + 1 : 1;
            const loopback::Bytes frame = loopback::EncodeFrame(7012, 14, static_cast<uint8_t>(*sequence), body, key);
            batch.insert(batch.end(), frame.begin(), frame.end());
        }
    return batches;
}

void BM_ManagerPoll(benchmark::State& state)
{
    loopback::Peer peer;
    game::NetworkManager* manager = game::NetworkManager::get_Instance();
    manager->Initialize(nullptr);
    manager->SetEndpoint(1, "127.0.0.1", peer.get_Port());
    manager->ConnectChannel(nullptr, 1);
    game::NetEvent event;
    peer.RunUntil([&] { return manager->GetChannel(1) != nullptr && manager->GetChannel(1)->get_State() == game::kChannelReady; },
                  [&] { manager->Poll(0.0f, &event); });
    while (manager->Poll(0.0f, &event))
    {
    }
    loopback::Connection& c = peer.Connections().back();
    int32_t sequence = c.sendSequence;
    const std::vector<loopback::Bytes> batches = Batches(static_cast<size_t>(state.range(0)), &sequence);
    size_t next = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        peer.SendRaw(c, batches[next]);
        next = (next + 1) % batches.size();
        int taken = 0;
        while (taken < kBatch)
            if (manager->Poll(0.0f, &event))
            {
                benchmark::DoNotOptimize(event.body.data());
                ++taken;
            }
        frames += kBatch;
    }
    state.SetItemsProcessed(frames);
    manager->CloseAllChannels();
}

void BM_RecvWalk(benchmark::State& state)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listener, 1);
    socklen_t size = sizeof(address);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    const int server = ::accept(listener, nullptr, nullptr);
    int32_t sequence = 0;
    const std::vector<loopback::Bytes> batches = Batches(static_cast<size_t>(state.range(0)), &sequence);
    std::vector<uint8_t> held(1 << 16);
    size_t next = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        const loopback::Bytes& batch = batches[next];
        next = (next + 1) % batches.size();
        ::send(server, batch.data(), batch.size(), 0);
        size_t have = 0, at = 0;
        int taken = 0;
        while (taken < kBatch)
        {
            const ssize_t got = ::recv(client, held.data() + have, held.size() - have, 0);
            if (got <= 0)
                break;
            have += static_cast<size_t>(got);
            while (have - at >= 2)
            {
                const size_t length = held[at] | held[at + 1] << 8;
                if (have - at < length)
                    break;
                benchmark::DoNotOptimize(held.data() + at + 8);
                at += length;
                ++taken;
            }
        }
        frames += taken;
    }
    state.SetItemsProcessed(frames);
    ::close(client);
    ::close(server);
    ::close(listener);
}

const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void BM_PayloadEncrypt(benchmark::State& state)
{
    game::PayloadCipher cipher(kKey);
    const std::vector<uint8_t> plain(static_cast<size_t>(state.range(0)), 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.Encrypt(plain.data(), plain.size()).data());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_PayloadDecrypt(benchmark::State& state)
{
    game::PayloadCipher cipher(kKey);
    const std::vector<uint8_t> plain(static_cast<size_t>(state.range(0)), 7);
    const game::NetBytes sealed = cipher.Encrypt(plain.data(), plain.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.Decrypt(sealed.data(), sealed.size()).data());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_MbedtlsEcb(benchmark::State& state)
{
    mbedtls_aes_context aes;
    mbedtls_aes_init(&aes);
    mbedtls_aes_setkey_enc(&aes, kKey, 128);
    // The same blocks the cipher enciphers: the body and its padding block.
    const size_t blocks = static_cast<size_t>(state.range(0)) / 16 + 1;
    std::vector<uint8_t> in(blocks * 16, 7), out(blocks * 16);
    for (auto _ : state)
    {
        for (size_t at = 0; at < in.size(); at += 16)
            mbedtls_aes_crypt_ecb(&aes, MBEDTLS_AES_ENCRYPT, in.data() + at, out.data() + at);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    mbedtls_aes_free(&aes);
}
} // namespace

BENCHMARK(BM_ManagerPoll)->Arg(16)->Arg(1024);
BENCHMARK(BM_RecvWalk)->Arg(16)->Arg(1024);
BENCHMARK(BM_PayloadEncrypt)->Arg(16)->Arg(256)->Arg(4096)->Arg(65536);
BENCHMARK(BM_PayloadDecrypt)->Arg(16)->Arg(256)->Arg(4096)->Arg(65536);
BENCHMARK(BM_MbedtlsEcb)->Arg(16)->Arg(256)->Arg(4096)->Arg(65536);

int main(int argc, char** argv)
{
    InitializeMemory();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    scriptapitests::StartScriptingApi();
    game::NetConfig::SetClientIdentifier("00112233-4455-6677-8899-aabbccddeeff");
    game::NetClock clock;
    clock.realtime = [] { return 0.0; };
    game::NetClock::Set(clock);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter("transport / plain peer", {
        {"BM_ManagerPoll/16", "BM_RecvWalk/16"},
        {"BM_ManagerPoll/1024", "BM_RecvWalk/1024"},
        {"BM_PayloadEncrypt/16", "BM_MbedtlsEcb/16"},
        {"BM_PayloadEncrypt/256", "BM_MbedtlsEcb/256"},
        {"BM_PayloadEncrypt/4096", "BM_MbedtlsEcb/4096"},
        {"BM_PayloadEncrypt/65536", "BM_MbedtlsEcb/65536"},
        {"BM_PayloadDecrypt/16", "BM_MbedtlsEcb/16"},
        {"BM_PayloadDecrypt/256", "BM_MbedtlsEcb/256"},
        {"BM_PayloadDecrypt/4096", "BM_MbedtlsEcb/4096"},
        {"BM_PayloadDecrypt/65536", "BM_MbedtlsEcb/65536"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    CleanupEngine();
    RuntimeInitCallbacks::RunCleanup();
    return 0;
}
