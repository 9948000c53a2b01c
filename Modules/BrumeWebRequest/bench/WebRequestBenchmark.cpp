// Web requests with buffer handlers against a plain libcurl multi loop on the
// same loopback server: requests per second for 1 KiB GETs and MB/s for
// 16 MiB bodies, printed as ratios (ours / libcurl) at the end.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>
#include <thread>

#include "Modules/BrumeWebRequest/Public/BrumeWebRequest.h"
#include "Modules/BrumeWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/BrumeWebRequest/tests/TestHttpServer.h"
#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Jobs/BackgroundWorker.h"
#include "Runtime/Jobs/JobSystem.h"

namespace
{
const std::string kSmall(1024, 's');
const std::string kLarge(16u << 20, 'L');

TestHttpServer* g_Server = nullptr;

void Route(const TestHttpRequest& request, TestHttpConnection& connection)
{
    connection.Respond(200, request.target == "/large" ? kLarge : kSmall);
}

uint64_t FetchOurs(const std::string& url)
{
    BrumeWebRequest* request = BrumeWebRequest::Create();
    request->SetUrl(url.c_str());
    DownloadHandlerBuffer* buffer = DownloadHandlerBuffer::Create();
    request->SetDownloadHandler(buffer);
    request->Begin();
    while (!request->IsDone() || request->GetRefCount() != 1)
    {
        GetBackgroundWorker()->RunMainThreadCallbacks();
        std::this_thread::yield();
    }
    const uint64_t length = buffer->GetDataLength();
    buffer->Release();
    request->Release();
    return length;
}

size_t Append(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

uint64_t FetchCurl(CURLM* multi, const std::string& url)
{
    std::string body;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_multi_add_handle(multi, easy);
    int running = 1;
    while (running != 0)
    {
        curl_multi_perform(multi, &running);
        if (running != 0)
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    return body.size();
}

void BM_WebRequest_Get1KiB(benchmark::State& state)
{
    const std::string url = g_Server->Url("/small");
    for (auto _ : state)
        benchmark::DoNotOptimize(FetchOurs(url));
    state.SetItemsProcessed(state.iterations());
}

void BM_Curl_Get1KiB(benchmark::State& state)
{
    const std::string url = g_Server->Url("/small");
    CURLM* multi = curl_multi_init();
    for (auto _ : state)
        benchmark::DoNotOptimize(FetchCurl(multi, url));
    curl_multi_cleanup(multi);
    state.SetItemsProcessed(state.iterations());
}

void BM_WebRequest_Get16MiB(benchmark::State& state)
{
    const std::string url = g_Server->Url("/large");
    for (auto _ : state)
        benchmark::DoNotOptimize(FetchOurs(url));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLarge.size()));
}

void BM_Curl_Get16MiB(benchmark::State& state)
{
    const std::string url = g_Server->Url("/large");
    CURLM* multi = curl_multi_init();
    for (auto _ : state)
        benchmark::DoNotOptimize(FetchCurl(multi, url));
    curl_multi_cleanup(multi);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLarge.size()));
}

BENCHMARK(BM_WebRequest_Get1KiB)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Curl_Get1KiB)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WebRequest_Get16MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Curl_Get16MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    VirtualFileSystem::Create();
    JobSystem::CreateDefault();
    GetBrumeWebRequestManager().Initialize();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    {
        TestHttpServer server(&Route);
        g_Server = &server;
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        BenchRatioReporter reporter("web request / libcurl multi loop, wall time per request", {
            {"BM_WebRequest_Get1KiB", "BM_Curl_Get1KiB"},
            {"BM_WebRequest_Get16MiB", "BM_Curl_Get16MiB"},
        });
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatios();
        benchmark::Shutdown();
        g_Server = nullptr;
    }
    GetBrumeWebRequestManager().Shutdown();
    JobSystem::StopDefault();
    JobSystem::DestroyDefault();
    VirtualFileSystem::Destroy();
    return 0;
}
