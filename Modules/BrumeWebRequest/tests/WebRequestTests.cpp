#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <poll.h>
#include <unistd.h>

#include "Modules/BrumeWebRequest/Public/BrumeWebRequest.h"
#include "Modules/BrumeWebRequest/Public/CertificateHandler/CertificateHandler.h"
#include "Modules/BrumeWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/BrumeWebRequest/Public/TransportVFS.h"
#include "Modules/BrumeWebRequest/Public/TransportiPhone.h"
#include "Modules/BrumeWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Modules/BrumeWebRequest/tests/TestHttpServer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Jobs/BackgroundWorker.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "platform/foundation/NSURLConnection.h"
#include "tls/TLS.h"

namespace
{
using Clock = std::chrono::steady_clock;

class WebRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirtualFileSystem::Create();
        JobSystem::CreateDefault();
        GetBrumeWebRequestManager().Initialize();
    }

    void TearDown() override
    {
        GetBrumeWebRequestManager().Shutdown();
        JobSystem::StopDefault();
        JobSystem::DestroyDefault();
        VirtualFileSystem::Destroy();
    }

    // Runs the main-thread queue (as the player loop does) until the
    // condition holds; false after ten seconds.
    static bool PumpUntil(const std::function<bool()>& condition, double seconds = 10.0)
    {
        const Clock::time_point end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (Clock::now() < end)
        {
            GetBackgroundWorker()->RunMainThreadCallbacks();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Done, and the transfer has let the request go.
    static bool Finish(BrumeWebRequest* request, int32_t heldElsewhere = 0)
    {
        return PumpUntil([&] { return request->IsDone() && request->GetRefCount() == 1 + heldElsewhere; });
    }

    static BrumeWebRequest* MakeRequest(const std::string& url, DownloadHandlerBuffer** buffer = nullptr)
    {
        BrumeWebRequest* request = BrumeWebRequest::Create();
        request->SetUrl(url.c_str());
        if (buffer != nullptr)
        {
            *buffer = DownloadHandlerBuffer::Create();
            request->SetDownloadHandler(*buffer);
            (*buffer)->Release();
        }
        return request;
    }

    static std::string Body(DownloadHandlerBuffer* buffer)
    {
        return std::string(reinterpret_cast<const char*>(buffer->GetData()), size_t(buffer->GetDataLength()));
    }
};

// ---------------------------------------------------------------- local files

std::string WriteTempFile(const std::string& contents)
{
    char path[] = "/tmp/brume-webrequest-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, contents.data(), contents.size()), ssize_t(contents.size()));
    close(fd);
    return path;
}

TEST(WebRequestTransports, LocalFileUrlsAndPaths)
{
    struct Case
    {
        const char* url;
        bool local;
        const char* path;
    };
    const Case cases[] = {
        {"file:///some/path", true, "/some/path"},
        {"FILE:///some/path", true, "/some/path"},
        {"file://LOCALHOST/some/path", true, "/some/path"},
        {"file://127.0.0.1/x", true, "/x"},
        {"file:////some/path", false, nullptr},
        {"file://server/share", false, nullptr},
        {"http://localhost/x", false, nullptr},
        {"file:///a%20b", true, "/a%20b"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsLocalFileUrl(c.url), c.local) << c.url;
        if (c.local)
        {
            EXPECT_STREQ(GetLocalFilePath(c.url).c_str(), c.path) << c.url;
        }
    }
}

TEST(WebRequestTransports, PlatformErrorsMapToRequestCodes)
{
    const std::pair<int64_t, int32_t> cases[] = {
        {-999, 17}, {-1001, 14}, {-1002, 5},  {-1003, 7},   {-1004, 8},  {-1007, 18}, {-1009, 38},
        {-1010, 30}, {-1016, 26}, {-1102, 12}, {-1200, 16}, {-1202, 23}, {-3003, 11}, {-72007, 14},
        {300, 20},  {303, 32},  {306, 6},     {122, 27},    {-1005, 2},  {-1011, 2},  {301, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapPlatformErrorCode(c.first), c.second) << c.first;
}

TEST_F(WebRequestTest, LocalFilesAreReadIntoTheBuffer)
{
    const std::string contents(100000, 'z');
    const std::string path = WriteTempFile(contents);
    DownloadHandlerBuffer* buffer = nullptr;
    BrumeWebRequest* request = MakeRequest("file://" + path, &buffer);
    EXPECT_EQ(request->Begin(), 0);
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->GetState(), kWebRequestDone);
    EXPECT_EQ(request->GetResponseCode(), 200);
    EXPECT_TRUE(Body(buffer) == contents);
    EXPECT_EQ(request->GetDownloadProgress(), 1.0f);
    EXPECT_EQ(request->GetDownloadedBytes(), contents.size());
    request->Release();

    // Missing: an HTTP error with 404; a POST: 36; an empty file: no data.
    BrumeWebRequest* missing = MakeRequest("file://" + path + ".missing");
    missing->Begin();
    ASSERT_TRUE(Finish(missing));
    EXPECT_EQ(missing->GetState(), kWebRequestHttpError);
    EXPECT_EQ(missing->GetError(), 10);
    EXPECT_EQ(missing->GetResponseCode(), 404);
    missing->Release();

    BrumeWebRequest* post = MakeRequest("file://" + path);
    post->SetMethod(kWebRequestPost);
    post->Begin();
    ASSERT_TRUE(Finish(post));
    EXPECT_EQ(post->GetState(), kWebRequestNetworkError);
    EXPECT_EQ(post->GetError(), 36);
    post->Release();

    const std::string emptyPath = WriteTempFile("");
    BrumeWebRequest* empty = MakeRequest("file://" + emptyPath, &buffer);
    empty->Begin();
    ASSERT_TRUE(Finish(empty));
    EXPECT_EQ(empty->GetState(), kWebRequestDone);
    EXPECT_EQ(buffer->GetDataLength(), 0u);
    empty->Release();
    unlink(path.c_str());
    unlink(emptyPath.c_str());
}

// Takes a set number of bytes, then refuses.
class RefusingHandler : public DownloadHandler
{
public:
    explicit RefusingHandler(uint64_t limit) : m_Limit(limit) {}
    uint32_t OnReceiveData(const void*, uint32_t length) override
    {
        const uint32_t taken = uint32_t(std::min<uint64_t>(length, m_Limit - m_Received));
        m_Received += taken;
        return taken;
    }
    void OnReceiveContentLength(uint64_t) override {}
    void OnCompleteContent() override { m_Complete = true; }
    const uint8_t* GetData() override { return nullptr; }
    uint64_t GetStoredSize() override { return 0; }
    uint64_t GetDataLength() override { return m_Received; }
    float GetProgress() override { return 0.0f; }
    int32_t OnStart() override { return m_StartCode; }
    void OnAbort() override { ++aborts; }

    int32_t m_StartCode = 0;
    int aborts = 0;

private:
    uint64_t m_Limit;
};

TEST_F(WebRequestTest, AHandlerRefusingAPieceAbortsTheFileSend)
{
    const std::string path = WriteTempFile(std::string(70000, 'q'));
    RefusingHandler* handler = BRUME_NEW(RefusingHandler, kMemWebRequest)(1000);
    BrumeWebRequest* request = MakeRequest("file://" + path);
    request->SetDownloadHandler(handler);
    request->Begin();
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->GetError(), 17);
    EXPECT_EQ(handler->aborts, 1);
    handler->Release();
    request->Release();

    // A handler that already has what it needs: done without a transfer.
    RefusingHandler* ready = BRUME_NEW(RefusingHandler, kMemWebRequest)(0);
    ready->m_StartCode = 1;
    BrumeWebRequest* cached = MakeRequest("file://" + path + ".never-read");
    cached->SetDownloadHandler(ready);
    cached->Begin();
    ASSERT_TRUE(Finish(cached));
    EXPECT_EQ(cached->GetState(), kWebRequestDone);
    EXPECT_EQ(cached->GetError(), 1);
    EXPECT_EQ(cached->GetResponseCode(), 0);
    EXPECT_EQ(cached->GetResponseCount(), 0u);
    ready->Release();
    cached->Release();
    unlink(path.c_str());
}

TEST_F(WebRequestTest, LifeCycleRules)
{
    // Aborted before sending: Begin ends it at once, quietly.
    RefusingHandler* handler = BRUME_NEW(RefusingHandler, kMemWebRequest)(0);
    BrumeWebRequest* aborted = MakeRequest("file:///nothing");
    aborted->SetDownloadHandler(handler);
    aborted->Abort();
    EXPECT_EQ(aborted->GetState(), kWebRequestModifiable);
    EXPECT_EQ(handler->aborts, 1);
    int32_t error = 0;
    EXPECT_EQ(aborted->BeginWithOperation(&error), nullptr);
    EXPECT_EQ(error, 17);
    EXPECT_EQ(aborted->GetState(), kWebRequestNetworkError);
    EXPECT_EQ(aborted->GetRefCount(), 1);
    aborted->Release();
    handler->Release();

    // Setters and a second Begin after sending.
    const std::string path = WriteTempFile("abc");
    BrumeWebRequest* request = MakeRequest("file://" + path);
    DownloadHandlerBuffer* buffer = DownloadHandlerBuffer::Create();
    EXPECT_EQ(request->SetDownloadHandler(buffer), 0);
    EXPECT_EQ(buffer->GetRefCount(), 2);
    EXPECT_EQ(request->SetDownloadHandler(buffer), 0);
    EXPECT_EQ(buffer->GetRefCount(), 2);
    BrumeWebRequestAsyncOperation* operation = request->BeginWithOperation(&error);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(request->Begin(), 35);
    EXPECT_EQ(request->SetUrl("file:///other"), 31);
    EXPECT_EQ(request->SetMethod(kWebRequestPut), 31);
    EXPECT_EQ(request->InternalSetRequestHeader("X-A", "b"), 31);
    EXPECT_EQ(request->SetDownloadHandler(nullptr), 31);
    ASSERT_TRUE(PumpUntil([&] { return operation->IsDone() && request->GetRefCount() == 1; }));
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(operation->GetRequest(), nullptr); // completed and let go
    operation->Release();
    // Aborting a finished request stores 17 but stays done.
    request->Abort();
    EXPECT_EQ(request->GetError(), 17);
    EXPECT_EQ(request->GetState(), kWebRequestDone);
    request->Release();
    EXPECT_EQ(buffer->GetRefCount(), 1);
    buffer->Release();

    // Released right after Begin: the transfer still runs to its end.
    DownloadHandlerBuffer* kept = DownloadHandlerBuffer::Create();
    BrumeWebRequest* fireAndForget = MakeRequest("file://" + path);
    fireAndForget->SetDownloadHandler(kept);
    fireAndForget->Begin();
    fireAndForget->Release();
    ASSERT_TRUE(PumpUntil([&] { return kept->GetRefCount() == 1; }));
    EXPECT_EQ(kept->GetDataLength(), 3u);
    kept->Release();
    EXPECT_TRUE(PumpUntil([] { return GetBrumeWebRequestManager().GetRequestCount() == 0; }));
    unlink(path.c_str());
}

// An asynchronous transport whose exchange is aborted while its Send is still
// returning: the abort's completion arrives before the request waits for it.
class AbortedWhileSendingTransport : public BrumeWebRequestTransport
{
public:
    void Abort() override
    {
        if (!m_Completed.exchange(true))
            m_Request->OnTransportComplete(17);
    }
    void ReleaseConnection() override {}
    void CancelConnection() override {}
    int32_t GetErrorCode() override { return 0; }
    int32_t Send(const TransportRequest& request) override
    {
        m_Request = request.request;
        m_Request->Abort();
        return 0;
    }
    int32_t GetResultCode() override { return 0; }
    int64_t GetResponseCode() override { return 0; }
    bool IsSynchronous() override { return false; }

private:
    BrumeWebRequest* m_Request = nullptr;
    std::atomic<bool> m_Completed{false};
};

class RequestWithFakeTransport : public BrumeWebRequest
{
public:
    static RequestWithFakeTransport* Make()
    {
        RequestWithFakeTransport* request = BRUME_NEW(RequestWithFakeTransport, kMemWebRequest)();
        GetBrumeWebRequestManager().RegisterRequest(request);
        return request;
    }

protected:
    BrumeWebRequestTransport* CreateTransport() override
    {
        return BRUME_NEW(AbortedWhileSendingTransport, kMemWebRequest)();
    }
};

TEST_F(WebRequestTest, AnAbortDuringTheSendCompletesOnceAndKeepsTheReferences)
{
    for (int i = 0; i < 20; ++i)
    {
        BrumeWebRequest* request = RequestWithFakeTransport::Make();
        request->SetUrl("http://127.0.0.1:1/x");
        request->Begin();
        ASSERT_TRUE(Finish(request));
        EXPECT_EQ(request->GetError(), 17);
        EXPECT_EQ(request->GetState(), kWebRequestNetworkError);
        // Nothing may release the creator's reference behind its back.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(request->GetRefCount(), 1);
        request->Release();
    }
}

TEST_F(WebRequestTest, CreatingBeforeInitialisingLogsAndStillWorks)
{
    GetBrumeWebRequestManager().Shutdown();
    LogCapture log;
    BrumeWebRequest* request = BrumeWebRequest::Create();
    EXPECT_EQ(log.Count("Cannot create web request without initializing the system"), 1u);
    EXPECT_EQ(GetBrumeWebRequestManager().GetRequestCount(), 0u);
    request->Release();
    GetBrumeWebRequestManager().Initialize();
}
} // namespace

// ---------------------------------------------------------------- network

namespace
{
void Route(const TestHttpRequest& request, TestHttpConnection& connection)
{
    const std::string& target = request.target;
    if (target == "/hello")
        connection.Respond(200, "hello body",
                           {{"Content-Type", "text/plain"}, {"X-Dup", "a"}, {"x-dup", "b"}});
    else if (target == "/missing")
        connection.Respond(404, "nope");
    else if (target == "/fail")
        connection.Respond(500, "broken");
    else if (target == "/echo")
        connection.Respond(200, request.body,
                           {{"X-Method", request.method},
                            {"X-Content-Type", request.Header("Content-Type")},
                            {"X-Version", request.Header("X-Brume-Version")},
                            {"X-Chunked", request.chunked ? "yes" : "no"}});
    else if (target.compare(0, 10, "/redirect/") == 0)
    {
        // /redirect/<status>/<location, '~' for '/'>
        const size_t slash = target.find('/', 10);
        const int status = std::atoi(target.c_str() + 10);
        std::string location = slash == std::string::npos ? std::string() : target.substr(slash + 1);
        for (char& c : location)
            if (c == '~')
                c = '/';
        if (location.empty())
            connection.Respond(status, "no location");
        else
            connection.Respond(status, "moved", {{"Location", location}});
    }
    else if (target.compare(0, 7, "/chain/") == 0)
    {
        const int left = std::atoi(target.c_str() + 7);
        if (left == 0)
            connection.Respond(200, "end");
        else
            connection.Respond(302, "", {{"Location", "/chain/" + std::to_string(left - 1)}});
    }
    else if (target == "/auth")
    {
        if (request.HasHeader("Authorization"))
            connection.Respond(200, request.Header("Authorization"));
        else
            connection.Respond(401, "who", {{"WWW-Authenticate", "Basic realm=\"test\""}});
    }
    else if (target == "/slow")
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        connection.Respond(200, "late");
    }
    else if (target == "/stall")
    {
        connection.Write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" +
                         std::string(1000, 's'));
        // Holds the rest back until the client gives up (bounded).
        pollfd entry{connection.Socket(), POLLIN, 0};
        poll(&entry, 1, 5000);
    }
    else
        connection.Respond(400, "unknown route");
}
} // namespace

class WebRequestNetworkTest : public WebRequestTest
{
protected:
    TestHttpServer m_Server{&Route};

    BrumeWebRequest* Get(const std::string& path, DownloadHandlerBuffer** buffer)
    {
        return MakeRequest(m_Server.Url(path), buffer);
    }
};

TEST_F(WebRequestNetworkTest, StatusesHeadersAndBodies)
{
    DownloadHandlerBuffer* buffer = nullptr;
    BrumeWebRequest* ok = Get("/hello", &buffer);
    ok->Begin();
    ASSERT_TRUE(Finish(ok));
    EXPECT_EQ(ok->GetState(), kWebRequestDone);
    EXPECT_EQ(ok->GetResponseCode(), 200);
    EXPECT_EQ(Body(buffer), "hello body");
    EXPECT_STREQ(buffer->GetContentType().c_str(), "text/plain");
    core::string value;
    ASSERT_TRUE(ok->GetResponseHeader("x-DUP", value));
    EXPECT_STREQ(value.c_str(), "a,b");
    EXPECT_FALSE(ok->GetResponseHeader("X-Absent", value));
    ok->Release();

    const std::pair<const char*, int64_t> errors[] = {{"/missing", 404}, {"/fail", 500}};
    for (const auto& error : errors)
    {
        BrumeWebRequest* request = Get(error.first, &buffer);
        request->Begin();
        ASSERT_TRUE(Finish(request));
        EXPECT_EQ(request->GetState(), kWebRequestHttpError) << error.first;
        EXPECT_EQ(request->GetError(), 10) << error.first;
        EXPECT_EQ(request->GetResponseCode(), error.second);
        EXPECT_GT(buffer->GetDataLength(), 0u); // the body still arrives
        request->Release();
    }
}

TEST_F(WebRequestNetworkTest, UploadsCarryTheirTypeAndArriveWhole)
{
    const std::string payload(5000, 'p');
    for (bool chunked : {false, true})
    {
        DownloadHandlerBuffer* buffer = nullptr;
        BrumeWebRequest* request = Get("/echo", &buffer);
        UploadHandlerRaw* upload = UploadHandlerRaw::Create(payload.data(), payload.size());
        request->SetUploadHandler(upload);
        upload->Release();
        request->SetMethod(kWebRequestPut);
        request->SetChunked(chunked);
        request->Begin();
        ASSERT_TRUE(Finish(request));
        EXPECT_EQ(request->GetState(), kWebRequestDone);
        EXPECT_TRUE(Body(buffer) == payload) << "chunked " << chunked;
        core::string value;
        ASSERT_TRUE(request->GetResponseHeader("X-Method", value));
        EXPECT_STREQ(value.c_str(), "PUT");
        ASSERT_TRUE(request->GetResponseHeader("X-Content-Type", value));
        EXPECT_STREQ(value.c_str(), "application/octet-stream");
        ASSERT_TRUE(request->GetResponseHeader("X-Version", value));
        EXPECT_STREQ(value.c_str(), "2018.2.14v1");
        ASSERT_TRUE(request->GetResponseHeader("X-Chunked", value));
        EXPECT_STREQ(value.c_str(), chunked ? "yes" : "no");
        EXPECT_EQ(request->GetUploadProgress(), 1.0f);
        request->Release();
    }

    // A caller's empty Content-Type stays empty.
    DownloadHandlerBuffer* buffer = nullptr;
    BrumeWebRequest* typed = Get("/echo", &buffer);
    UploadHandlerRaw* upload = UploadHandlerRaw::Create("x", 1);
    typed->SetUploadHandler(upload);
    upload->Release();
    typed->SetMethod(kWebRequestPost);
    EXPECT_EQ(typed->InternalSetRequestHeader("Content-Type", ""), 0);
    typed->Begin();
    ASSERT_TRUE(Finish(typed));
    core::string value("unset");
    ASSERT_TRUE(typed->GetResponseHeader("X-Content-Type", value));
    EXPECT_STREQ(value.c_str(), "");
    typed->Release();
}

TEST_F(WebRequestNetworkTest, RedirectsFollowTheirMethodAndBodyRules)
{
    struct Case
    {
        int status;
        const char* method;
        const char* body;
    };
    const Case cases[] = {
        {301, "POST", ""},
        {302, "GET", ""},
        {303, "GET", ""},
        {307, "POST", ""}, // the upload handler goes again, but was read whole
        {308, "POST", ""},
    };
    for (const Case& c : cases)
    {
        DownloadHandlerBuffer* buffer = nullptr;
        BrumeWebRequest* request = Get("/redirect/" + std::to_string(c.status) + "/~echo", &buffer);
        UploadHandlerRaw* upload = UploadHandlerRaw::Create("payload", 7);
        request->SetUploadHandler(upload);
        upload->Release();
        request->SetMethod(kWebRequestPost);
        request->Begin();
        ASSERT_TRUE(Finish(request)) << c.status;
        EXPECT_EQ(request->GetState(), kWebRequestDone) << c.status;
        EXPECT_EQ(request->GetResponseCount(), 2u);
        core::string method;
        ASSERT_TRUE(request->GetResponseHeader("X-Method", method)) << c.status;
        EXPECT_STREQ(method.c_str(), c.method) << c.status;
        EXPECT_EQ(Body(buffer), c.body) << c.status;
        EXPECT_TRUE(request->GetUrl() == core::string(m_Server.Url("/echo").c_str())) << c.status;
        request->Release();
    }
}

TEST_F(WebRequestNetworkTest, RedirectLimitsAndBrokenRedirects)
{
    DownloadHandlerBuffer* buffer = nullptr;
    BrumeWebRequest* within = Get("/chain/32", &buffer);
    within->Begin();
    ASSERT_TRUE(Finish(within));
    EXPECT_EQ(within->GetState(), kWebRequestDone);
    EXPECT_EQ(Body(buffer), "end");
    EXPECT_EQ(within->GetResponseCount(), 33u);
    within->Release();

    BrumeWebRequest* beyond = Get("/chain/33", &buffer);
    beyond->Begin();
    ASSERT_TRUE(Finish(beyond));
    EXPECT_EQ(beyond->GetError(), 18);
    EXPECT_EQ(beyond->GetState(), kWebRequestNetworkError);
    beyond->Release();

    BrumeWebRequest* missing = Get("/redirect/301", &buffer);
    missing->Begin();
    ASSERT_TRUE(Finish(missing));
    EXPECT_EQ(missing->GetError(), 30);
    missing->Release();

    // 300 without a Location is a final answer.
    BrumeWebRequest* choices = Get("/redirect/300", &buffer);
    choices->Begin();
    ASSERT_TRUE(Finish(choices));
    EXPECT_EQ(choices->GetState(), kWebRequestDone);
    EXPECT_EQ(choices->GetResponseCode(), 300);
    EXPECT_EQ(choices->GetError(), 0);
    choices->Release();

    // The network transport never reaches files, whatever the Location says.
    const std::string secret = WriteTempFile("secret contents");
    std::string location = "file://" + secret;
    for (char& c : location)
        if (c == '/')
            c = '~';
    BrumeWebRequest* toFile = Get("/redirect/302/" + location, &buffer);
    toFile->Begin();
    ASSERT_TRUE(Finish(toFile));
    EXPECT_EQ(toFile->GetState(), kWebRequestNetworkError);
    EXPECT_EQ(buffer->GetDataLength(), 0u);
    toFile->Release();
    unlink(secret.c_str());
}

TEST_F(WebRequestNetworkTest, CredentialsInTheUrlAnswerTheChallengeOnce)
{
    DownloadHandlerBuffer* buffer = nullptr;
    std::string url = m_Server.Url("/auth");
    url.insert(url.find("//") + 2, "ann:secret@");
    BrumeWebRequest* request = MakeRequest(url, &buffer);
    request->Begin();
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->GetState(), kWebRequestDone);
    EXPECT_EQ(request->GetResponseCode(), 200);
    EXPECT_EQ(Body(buffer), "Basic YW5uOnNlY3JldA==");
    EXPECT_EQ(request->GetResponseCount(), 1u);
    request->Release();

    BrumeWebRequest* anonymous = Get("/auth", &buffer);
    anonymous->Begin();
    ASSERT_TRUE(Finish(anonymous));
    EXPECT_EQ(anonymous->GetState(), kWebRequestHttpError);
    EXPECT_EQ(anonymous->GetResponseCode(), 401);
    anonymous->Release();
}

TEST_F(WebRequestNetworkTest, TimeOutsAbortsAndRefusedConnections)
{
    DownloadHandlerBuffer* buffer = nullptr;
    BrumeWebRequest* slow = Get("/slow", &buffer);
    slow->SetTimeoutMsec(1000);
    slow->Begin();
    ASSERT_TRUE(Finish(slow));
    EXPECT_EQ(slow->GetError(), 14);
    EXPECT_EQ(slow->GetState(), kWebRequestNetworkError);
    slow->Release();

    BrumeWebRequest* stalled = Get("/stall", &buffer);
    stalled->Begin();
    ASSERT_TRUE(PumpUntil([&] { return stalled->GetDownloadedBytes() > 0; }));
    EXPECT_LT(stalled->GetDownloadProgress(), 0.05f); // against the announced 100000 bytes
    stalled->Abort();
    ASSERT_TRUE(Finish(stalled));
    EXPECT_EQ(stalled->GetError(), 17);
    EXPECT_EQ(stalled->GetState(), kWebRequestNetworkError);
    stalled->Release();

    BrumeWebRequest* refused =
        MakeRequest("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/x", &buffer);
    refused->Begin();
    ASSERT_TRUE(Finish(refused));
    EXPECT_EQ(refused->GetError(), 8);
    refused->Release();
}

TEST_F(WebRequestNetworkTest, QueriesWhileTransfersRunAndShutdownAborts)
{
    std::vector<BrumeWebRequest*> requests;
    for (int i = 0; i < 6; ++i)
    {
        BrumeWebRequest* request = Get(i % 2 == 0 ? "/chain/8" : "/hello", nullptr);
        DownloadHandlerBuffer* buffer = DownloadHandlerBuffer::Create();
        request->SetDownloadHandler(buffer);
        buffer->Release();
        request->Begin();
        requests.push_back(request);
    }
    // Main-thread queries beside the transport threads' writes.
    ASSERT_TRUE(PumpUntil([&] {
        bool all = true;
        for (BrumeWebRequest* request : requests)
        {
            core::string value;
            request->GetResponseCode();
            request->GetResponseHeader("Location", value);
            request->GetResponseHeaderKeys();
            request->GetUrl();
            all = all && request->IsDone();
        }
        return all;
    }));
    for (BrumeWebRequest* request : requests)
    {
        EXPECT_EQ(request->GetState(), kWebRequestDone);
        ASSERT_TRUE(Finish(request));
        request->Release();
    }

    BrumeWebRequest* stalled = Get("/stall", nullptr);
    stalled->Begin();
    ASSERT_TRUE(PumpUntil([&] { return m_Server.RequestCount() > 0 && stalled->GetResponseCode() == 200; }));
    GetBrumeWebRequestManager().Shutdown();
    ASSERT_TRUE(Finish(stalled));
    EXPECT_EQ(stalled->GetError(), 17);
    stalled->Release();
    GetBrumeWebRequestManager().Initialize();
}

// ---------------------------------------------------------------- TLS

namespace
{
// Answers as told and records the certificates it saw.
class DecidingCertificateHandler : public CertificateHandler
{
public:
    explicit DecidingCertificateHandler(bool accept) : m_Accept(accept) {}
    bool ValidateCertificate(uint64_t certificateList) override
    {
        TlsErrorState state = CreateErrorState();
        const TlsX509Ref leaf = X509ListGetX509(certificateList, 0, &state);
        derLength = X509ExportDer(leaf, nullptr, 0, &state);
        ++calls;
        return m_Accept;
    }
    std::atomic<int> calls{0};
    size_t derLength = 0;

private:
    bool m_Accept;
};
} // namespace

class WebRequestTlsTest : public WebRequestTest
{
protected:
    TestHttpServer m_Server{&Route, true};
};

TEST_F(WebRequestTlsTest, CertificatesAreCheckedAndHandlersDecideOnUntrustedOnes)
{
    DownloadHandlerBuffer* buffer = nullptr;
    BrumeWebRequest* untrusted = MakeRequest(m_Server.Url("/hello"), &buffer);
    untrusted->Begin();
    ASSERT_TRUE(Finish(untrusted));
    EXPECT_EQ(untrusted->GetState(), kWebRequestNetworkError);
    EXPECT_EQ(untrusted->GetError(), 23);
    EXPECT_EQ(m_Server.RequestCount(), 0u);
    untrusted->Release();

    for (bool accept : {false, true})
    {
        DecidingCertificateHandler* handler = new DecidingCertificateHandler(accept);
        BrumeWebRequest* request = MakeRequest(m_Server.Url("/hello"), &buffer);
        request->SetCertificateHandler(handler);
        request->Begin();
        ASSERT_TRUE(Finish(request));
        EXPECT_GE(handler->calls.load(), 1) << accept;
        EXPECT_GT(handler->derLength, 100u);
        if (accept)
        {
            EXPECT_EQ(request->GetState(), kWebRequestDone);
            EXPECT_EQ(Body(buffer), "hello body");
        }
        else
        {
            EXPECT_EQ(request->GetError(), 23);
        }
        request->Release();
        handler->Release();
    }

    // A request without a handler after one was accepted is checked again.
    BrumeWebRequest* again = MakeRequest(m_Server.Url("/hello"), &buffer);
    again->Begin();
    ASSERT_TRUE(Finish(again));
    EXPECT_EQ(again->GetError(), 23);
    again->Release();

    NSURLConnectionAddTrustedCertificates(TestTlsIdentity::Get().CaPem().c_str());
    BrumeWebRequest* trusted = MakeRequest(m_Server.Url("/hello"), &buffer);
    trusted->Begin();
    ASSERT_TRUE(Finish(trusted));
    EXPECT_EQ(trusted->GetState(), kWebRequestDone);
    EXPECT_EQ(Body(buffer), "hello body");
    trusted->Release();
    NSURLConnectionClearTrustedCertificates();
}
