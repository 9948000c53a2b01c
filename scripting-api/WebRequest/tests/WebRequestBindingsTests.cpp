// The web request's internal calls as the scripting side reaches them by
// name: a request filled, sent and read through its handlers, against a file
// and a local HTTP server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "Modules/BrumeWebRequest/Public/BrumeWebRequest.h"
#include "Modules/BrumeWebRequest/Public/WebRequestBindings.h"
#include "Modules/BrumeWebRequest/tests/TestHttpServer.h"
#include "Modules/BrumeWebRequestAssetBundle/Public/DownloadHandlerAssetBundle.h"
#include "Runtime/Export/WebRequestAssetBundleBindings.h"
#include "Runtime/Export/WebRequestBindings.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Jobs/BackgroundWorker.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"
#include "scripting-api/WebRequest/BrumeWebRequest.h"

using namespace scriptapitests;
namespace Net = BrumeEngine::Networking;

namespace
{
namespace RequestCalls
{
BRUME_WEB_REQUEST_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace DownloadCalls
{
BRUME_DOWNLOAD_HANDLER_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace BufferCalls
{
BRUME_DOWNLOAD_HANDLER_BUFFER_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace UploadCalls
{
BRUME_UPLOAD_HANDLER_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace RawCalls
{
BRUME_UPLOAD_HANDLER_RAW_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace BundleCalls
{
BRUME_DOWNLOAD_HANDLER_ASSET_BUNDLE_BINDINGS(BRUME_SCRIPT_SLOT)
}

sys::String* Str(const char* text)
{
    return sys::RuntimeNewString(text);
}

std::string Bytes(sys::Array* array)
{
    return std::string(static_cast<const char*>(array->Data()), array->Length());
}

class WebRequestBindingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingApi();
        GetBrumeWebRequestManager().Initialize();
        RegisterWebRequestBindings();
        RegisterWebRequestAssetBundleBindings();
    }
    void TearDown() override { sys::RuntimeCollectPending(); }

    // A scripting request over a new native one, as its constructor makes it.
    static sys::Ref<Net::BrumeWebRequest> NewRequest(const std::string& url)
    {
        sys::Ref<Net::BrumeWebRequest> request =
            static_cast<Net::BrumeWebRequest*>(sys::RuntimeNewObject(Net::BrumeWebRequest::StaticClass()));
        request->m_Ptr = reinterpret_cast<void*>(RequestCalls::Create());
        EXPECT_EQ(RequestCalls::SetUrl(request.Get(), Str(url.c_str())), 0);
        return request;
    }
    static sys::Ref<Net::DownloadHandlerBuffer> NewBuffer()
    {
        sys::Ref<Net::DownloadHandlerBuffer> buffer = static_cast<Net::DownloadHandlerBuffer*>(
            sys::RuntimeNewObject(Net::DownloadHandlerBuffer::StaticClass()));
        buffer->m_Ptr = reinterpret_cast<void*>(BufferCalls::Create(buffer.Get()));
        return buffer;
    }
    // Runs the main-thread queue until the request is done.
    static bool Finish(Net::BrumeWebRequest* request)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end)
        {
            GetBackgroundWorker()->RunMainThreadCallbacks();
            if (RequestCalls::get_isDone(request) && !RequestCalls::IsExecuting(request))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};
} // namespace

TEST_F(WebRequestBindingsTest, AFileRequestRunsThroughTheCallsAndIsReleasedOnce)
{
    char path[] = "/tmp/brume-webbindings-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "body", 4), 4);
    close(fd);

    sys::Ref<Net::BrumeWebRequest> request = NewRequest(std::string("file://") + path);
    EXPECT_EQ(Text(RequestCalls::GetUrl(request.Get())), std::string("file://") + path);
    EXPECT_TRUE(RequestCalls::get_isModifiable(request.Get()));
    EXPECT_EQ(RequestCalls::SetMethod(request.Get(), 0), 0);
    EXPECT_EQ(RequestCalls::InternalSetRequestHeader(request.Get(), Str("X-Test"), Str("1")), 0);
    EXPECT_EQ(RequestCalls::InternalSetRequestHeader(request.Get(), Str("Bad Name"), Str("1")), 32);
    sys::Ref<Net::DownloadHandlerBuffer> buffer = NewBuffer();
    EXPECT_EQ(RequestCalls::SetDownloadHandler(request.Get(), buffer.Get()), 0);
    EXPECT_EQ(RequestCalls::GetDownloadProgress(request.Get()), 0.0f);

    sys::Object* operation = nullptr;
    const Raised begun = RaisedBy([&] { operation = RequestCalls::BeginWebRequest(request.Get()); });
    EXPECT_EQ(begun.className, "") << begun.message;
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(operation->GetClass(), Net::BrumeWebRequestAsyncOperation::StaticClass());
    EXPECT_NE(static_cast<Net::BrumeWebRequestAsyncOperation*>(operation)->m_Ptr, nullptr);
    ASSERT_TRUE(Finish(request.Get()));
    unlink(path);

    EXPECT_FALSE(RequestCalls::get_isNetworkError(request.Get()));
    EXPECT_EQ(RequestCalls::GetError(request.Get()), 0);
    EXPECT_EQ(RequestCalls::GetDownloadProgress(request.Get()), 1.0f);
    EXPECT_EQ(RequestCalls::get_downloadedBytes(request.Get()), 4u);
    EXPECT_EQ(Bytes(DownloadCalls::InternalGetByteArray(buffer.Get())), "body");

    // Sent: setters refuse, a second begin raises with its text.
    EXPECT_EQ(RequestCalls::SetUrl(request.Get(), Str("file:///other")), 31);
    EXPECT_EQ(RequestCalls::SetChunked(request.Get(), true), 31);
    EXPECT_EQ(RequestCalls::SetCustomMethod(request.Get(), Str("PATCH")), 31);
    const Raised again = RaisedBy([&] { RequestCalls::BeginWebRequest(request.Get()); });
    EXPECT_EQ(again.className, "InvalidOperationException");
    EXPECT_EQ(again.message, "BrumeWebRequest has already been sent; cannot begin sending the request again");

    // Release forgets the pointer: a second one raises instead of freeing twice.
    DownloadCalls::Release(buffer.Get());
    EXPECT_EQ(buffer->m_Ptr, nullptr);
    RequestCalls::Release(request.Get());
    EXPECT_EQ(request->m_Ptr, nullptr);
    EXPECT_EQ(RaisedBy([&] { RequestCalls::Release(request.Get()); }).className, "ArgumentNullException");
    EXPECT_EQ(RaisedBy([&] { DownloadCalls::GetContentType(buffer.Get()); }).className, "ArgumentNullException");
    const Raised gone = RaisedBy([&] { DownloadCalls::InternalGetByteArray(buffer.Get()); });
    EXPECT_EQ(gone.className, "NullReferenceException");
    EXPECT_EQ(gone.message, "DownloadHandler has already been destroyed");
}

TEST_F(WebRequestBindingsTest, AnAbortBeforeSendingReturnsNoOperationAndRaisesNothing)
{
    sys::Ref<Net::BrumeWebRequest> request = NewRequest("file:///nothing");
    RequestCalls::Abort(request.Get());
    EXPECT_EQ(RequestCalls::BeginWebRequest(request.Get()), nullptr);
    EXPECT_TRUE(RequestCalls::get_isDone(request.Get()));
    EXPECT_TRUE(RequestCalls::get_isNetworkError(request.Get()));
    EXPECT_EQ(Text(RequestCalls::GetWebErrorString(RequestCalls::GetError(request.Get()))), "Request aborted");
    RequestCalls::Release(request.Get());
}

TEST_F(WebRequestBindingsTest, AnUploadReachesTheServerAndTheResponseHeadersComeBack)
{
    TestHttpServer server([](const TestHttpRequest& request, TestHttpConnection& connection) {
        connection.Respond(201, request.method + " " + request.body + " " + request.Header("Content-Type"),
                           {{"X-Echo", "yes"}});
    });
    sys::Ref<Net::BrumeWebRequest> request = NewRequest(server.Url("/upload"));
    EXPECT_EQ(RequestCalls::SetCustomMethod(request.Get(), Str("PUT")), 0);

    sys::Ref<Net::UploadHandlerRaw> upload =
        static_cast<Net::UploadHandlerRaw*>(sys::RuntimeNewObject(Net::UploadHandlerRaw::StaticClass()));
    sys::Ref<sys::Array> bytes = sys::RuntimeArrayNew(sys::RuntimeCorlibClass("System", "Byte"), 3);
    std::memcpy(bytes->Data(), "abc", 3);
    upload->m_Ptr = reinterpret_cast<void*>(RawCalls::Create(upload.Get(), bytes.Get()));
    RawCalls::InternalSetContentType(upload.Get(), Str("text/x-test"));
    EXPECT_EQ(RequestCalls::SetUploadHandler(request.Get(), upload.Get()), 0);
    sys::Ref<Net::DownloadHandlerBuffer> buffer = NewBuffer();
    EXPECT_EQ(RequestCalls::SetDownloadHandler(request.Get(), buffer.Get()), 0);
    // Before sending there is no response to read.
    EXPECT_EQ(RequestCalls::GetResponseHeaderKeys(request.Get()), nullptr);
    EXPECT_EQ(RequestCalls::GetResponseHeader(request.Get(), Str("X-Echo")), nullptr);

    ASSERT_NE(RequestCalls::BeginWebRequest(request.Get()), nullptr);
    ASSERT_TRUE(Finish(request.Get()));
    EXPECT_EQ(RequestCalls::get_responseCode(request.Get()), 201);
    EXPECT_FALSE(RequestCalls::get_isHttpError(request.Get()));
    EXPECT_EQ(Bytes(DownloadCalls::InternalGetByteArray(buffer.Get())), "PUT abc text/x-test");
    EXPECT_EQ(Text(RequestCalls::GetResponseHeader(request.Get(), Str("x-echo"))), "yes");
    EXPECT_EQ(RequestCalls::GetResponseHeader(request.Get(), Str("X-Absent")), nullptr);
    sys::Array* keys = RequestCalls::GetResponseHeaderKeys(request.Get());
    ASSERT_NE(keys, nullptr);
    bool found = false;
    for (uintptr_t i = 0; i < keys->Length(); ++i)
        found = found || Text(static_cast<sys::String*>(keys->GetRef(i))) == "X-Echo";
    EXPECT_TRUE(found);

    UploadCalls::Release(upload.Get());
    DownloadCalls::Release(buffer.Get());
    RequestCalls::Release(request.Get());
}

TEST_F(WebRequestBindingsTest, TheBundleHandlerIsMadeWithItsVersionAndBoundToItsWrapper)
{
    sys::Ref<Net::DownloadHandlerAssetBundle> wrapper = static_cast<Net::DownloadHandlerAssetBundle*>(
        sys::RuntimeNewObject(Net::DownloadHandlerAssetBundle::StaticClass()));
    Hash128 hash;
    hash.u32[0] = 42;
    wrapper->m_Ptr = reinterpret_cast<void*>(BundleCalls::CreateCached_Injected(
        wrapper.Get(), Str("http://127.0.0.1:1/bundles/hero.pack"), Str(""), &hash, 0));
    ASSERT_NE(wrapper->m_Ptr, nullptr);
    auto* handler = static_cast<DownloadHandlerAssetBundle*>(static_cast<::DownloadHandler*>(wrapper->m_Ptr));
    EXPECT_EQ(handler->GetState(), kBundleHandlerCreated);

    DownloadCalls::Release(wrapper.Get());
    EXPECT_EQ(RaisedBy([&] { BundleCalls::get_assetBundle(wrapper.Get()); }).className, "ArgumentNullException");
}
