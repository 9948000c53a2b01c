// A finished request's state, error text and checked download handler, over
// real engine requests.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

#include "Modules/BrumeWebRequest/Public/BrumeWebRequest.h"
#include "Modules/BrumeWebRequest/Public/WebRequestBindings.h"
#include "Runtime/Jobs/BackgroundWorker.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"
#include "scripting-api/WebRequest/BrumeWebRequest.h"

using namespace scriptapitests;
namespace Net = BrumeEngine::Networking;

namespace
{
class BundleHandler : public Net::DownloadHandler
{
    BRUME_SCRIPT_CLASS(BundleHandler, Net::DownloadHandler)
};

class ReadyHandlerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The engine start made the file system and the job system.
        StartScriptingApi();
        GetBrumeWebRequestManager().Initialize();
        RegisterWebRequestBindings();
    }
    void TearDown() override
    {
        for (::BrumeWebRequest* native : natives)
            native->Release();
        sys::RuntimeCollectPending();
    }
    // A scripting request over a new native one.
    sys::Ref<Net::BrumeWebRequest> Request(const std::string& url)
    {
        ::BrumeWebRequest* native = ::BrumeWebRequest::Create();
        native->SetUrl(url.c_str());
        natives.push_back(native);
        sys::Ref<Net::BrumeWebRequest> request =
            static_cast<Net::BrumeWebRequest*>(sys::RuntimeNewObject(Net::BrumeWebRequest::StaticClass()));
        request->m_Ptr = native;
        return request;
    }
    static ::BrumeWebRequest* Native(Net::BrumeWebRequest* request)
    {
        return static_cast<::BrumeWebRequest*>(request->m_Ptr);
    }
    // Runs the main-thread queue until the transfer has let the request go.
    static bool Finish(::BrumeWebRequest* native)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end)
        {
            GetBackgroundWorker()->RunMainThreadCallbacks();
            if (native->IsDone() && native->GetRefCount() == 1)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    std::vector<::BrumeWebRequest*> natives;
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(BundleHandler, "Tests.dll", "", [](sys::ClassBuilder<BundleHandler>&) {})

TEST_F(ReadyHandlerTest, ChecksComeInOrderBeforeTheCast)
{
    EXPECT_EQ(RaisedBy([] { Net::DownloadHandler::GetReadyHandler<Net::DownloadHandler>(nullptr); }).className,
              "NullReferenceException");

    // Not sent yet: unfinished, whatever handler it holds.
    sys::Ref<Net::BrumeWebRequest> waiting = Request("file:///nothing");
    waiting->m_DownloadHandler =
        static_cast<Net::DownloadHandler*>(sys::RuntimeNewObject(Net::DownloadHandler::StaticClass()));
    Raised raised = RaisedBy([&] { Net::DownloadHandler::GetReadyHandler<Net::DownloadHandler>(waiting.Get()); });
    EXPECT_EQ(raised.className, "InvalidOperationException");
    EXPECT_EQ(raised.message, "The web request has not finished yet.");
    EXPECT_EQ(waiting->get_error(), nullptr);

    // Aborted before sending: done at once with a network error, whose text
    // is the message.
    sys::Ref<Net::BrumeWebRequest> aborted = Request("file:///nothing");
    Native(aborted.Get())->Abort();
    Native(aborted.Get())->Begin();
    ASSERT_TRUE(aborted->get_isDone());
    raised = RaisedBy([&] { Net::DownloadHandler::GetReadyHandler<Net::DownloadHandler>(aborted.Get()); });
    EXPECT_EQ(raised.className, "InvalidOperationException");
    EXPECT_EQ(raised.message, "Request aborted");
}

TEST_F(ReadyHandlerTest, AFinishedRequestGivesItsHandlerUnderTheStrictCast)
{
    char path[] = "/tmp/brume-readyhandler-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "body", 4), 4);
    close(fd);

    sys::Ref<Net::BrumeWebRequest> request = Request(std::string("file://") + path);
    ASSERT_EQ(Native(request.Get())->Begin(), 0);
    ASSERT_TRUE(Finish(Native(request.Get())));
    unlink(path);
    EXPECT_TRUE(request->get_isDone());
    EXPECT_FALSE(request->get_isNetworkError());
    EXPECT_EQ(request->get_error(), nullptr);

    // No handler: null.
    EXPECT_EQ(Net::DownloadHandler::GetReadyHandler<Net::DownloadHandler>(request.Get()), nullptr);

    sys::Ref<Net::DownloadHandler> plain =
        static_cast<Net::DownloadHandler*>(sys::RuntimeNewObject(Net::DownloadHandler::StaticClass()));
    request->m_DownloadHandler = plain;
    EXPECT_EQ(Net::DownloadHandler::GetReadyHandler<Net::DownloadHandler>(request.Get()), plain.Get());
    const Raised raised = RaisedBy([&] { Net::DownloadHandler::GetReadyHandler<BundleHandler>(request.Get()); });
    EXPECT_EQ(raised.className, "InvalidCastException");
    EXPECT_EQ(raised.message, "Unable to cast object of type 'DownloadHandler' to type 'BundleHandler'.");
}

TEST_F(ReadyHandlerTest, ErrorTextsAndReleasedRequests)
{
    EXPECT_EQ(Text(Net::BrumeWebRequest::GetWebErrorString(31)), "Cannot modify request at this time");
    EXPECT_EQ(Net::BrumeWebRequest::GetWebErrorString(1), nullptr);
    EXPECT_EQ(Net::BrumeWebRequest::GetWebErrorString(39), nullptr);

    // A released request (no native pointer) fails as a handle target.
    sys::Ref<Net::BrumeWebRequest> released =
        static_cast<Net::BrumeWebRequest*>(sys::RuntimeNewObject(Net::BrumeWebRequest::StaticClass()));
    EXPECT_EQ(RaisedBy([&] { released->get_isDone(); }).className, "ArgumentNullException");
}
