#include "scripting-api/WebRequest/BrumeWebRequest.h"

#include <cstring>
#include <string>

#include "Runtime/Export/WebRequestAssetBundleBindings.h"
#include "Runtime/Export/WebRequestBindings.h"
#include "Runtime/Utilities/Hash128.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine::Networking
{
namespace WebRequestCalls
{
BRUME_WEB_REQUEST_BINDINGS(BRUME_SCRIPT_SLOT)
} // namespace WebRequestCalls
namespace DownloadHandlerCalls
{
BRUME_DOWNLOAD_HANDLER_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace BufferCalls
{
BRUME_DOWNLOAD_HANDLER_BUFFER_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace BundleHandlerCalls
{
BRUME_DOWNLOAD_HANDLER_ASSET_BUNDLE_BINDINGS(BRUME_SCRIPT_SLOT)
}

namespace
{
constexpr int32_t kMethodGet = 0;

template <class T>
sys::Ref<T> NewHandle()
{
    return sys::Ref<T>(static_cast<T*>(sys::RuntimeNewObject(T::StaticClass())));
}

const char* StatusText(int64_t code)
{
    switch (code)
    {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    }
    return nullptr;
}
} // namespace

void DownloadHandler::Dispose()
{
    if (m_Ptr != nullptr)
        DownloadHandlerCalls::Release(this);
}

sys::Ref<DownloadHandlerBuffer> DownloadHandlerBuffer::Create()
{
    sys::Ref<DownloadHandlerBuffer> handler = NewHandle<DownloadHandlerBuffer>();
    handler->m_Ptr = reinterpret_cast<void*>(BufferCalls::Create(handler.Get()));
    return handler;
}

sys::Array* DownloadHandlerBuffer::get_data()
{
    return DownloadHandlerCalls::InternalGetByteArray(this);
}

sys::Ref<DownloadHandlerAssetBundle> DownloadHandlerAssetBundle::CreateCached(sys::String* url, Hash128 hash, uint32_t crc)
{
    sys::Ref<DownloadHandlerAssetBundle> handler = NewHandle<DownloadHandlerAssetBundle>();
    handler->m_Ptr = reinterpret_cast<void*>(BundleHandlerCalls::CreateCached_Injected(
        handler.Get(), url, sys::String::NewUTF8(""), NativeOf<::Hash128>(hash), crc));
    return handler;
}

BrumeEngine::Object* DownloadHandlerAssetBundle::get_assetBundle()
{
    return static_cast<BrumeEngine::Object*>(BundleHandlerCalls::get_assetBundle(this));
}

sys::Ref<BrumeWebRequest> BrumeWebRequest::Get(sys::String* url, DownloadHandler* handler)
{
    sys::Ref<BrumeWebRequest> request = NewHandle<BrumeWebRequest>();
    request->m_Ptr = reinterpret_cast<void*>(WebRequestCalls::Create());
    WebRequestCalls::SetUrl(request.Get(), url);
    WebRequestCalls::SetMethod(request.Get(), kMethodGet);
    if (handler != nullptr)
    {
        WebRequestCalls::SetDownloadHandler(request.Get(), handler);
        request->m_DownloadHandler = handler;
    }
    return request;
}

BrumeWebRequestAsyncOperation* BrumeWebRequest::BeginWebRequest()
{
    auto* operation = static_cast<BrumeWebRequestAsyncOperation*>(WebRequestCalls::BeginWebRequest(this));
    if (operation != nullptr)
        operation->webRequest = this;
    return operation;
}

uint64_t BrumeWebRequest::get_downloadedBytes()
{
    return WebRequestCalls::get_downloadedBytes(this);
}

int64_t BrumeWebRequest::get_responseCode()
{
    return WebRequestCalls::get_responseCode(this);
}

void BrumeWebRequest::Dispose()
{
    if (m_Ptr != nullptr)
    {
        WebRequestCalls::Abort(this);
        WebRequestCalls::Release(this);
    }
    if (disposesDownloadHandler && m_DownloadHandler.Get() != nullptr)
        m_DownloadHandler->Dispose();
}

sys::Ref<WWW> WWW::Create(sys::String* url)
{
    sys::Ref<WWW> www = NewHandle<WWW>();
    www->m_Buffer = DownloadHandlerBuffer::Create();
    www->m_Request = BrumeWebRequest::Get(url, www->m_Buffer.Get());
    www->m_Request->BeginWebRequest();
    return www;
}

bool WWW::get_isDone()
{
    return m_Request.Get() == nullptr || m_Request->m_Ptr == nullptr || m_Request->get_isDone();
}

sys::String* WWW::get_error()
{
    if (m_Request.Get() == nullptr || m_Request->m_Ptr == nullptr || !m_Request->get_isDone())
        return nullptr;
    if (m_Request->get_isNetworkError())
        return m_Request->get_error();
    const int64_t code = m_Request->get_responseCode();
    if (code < 400)
        return nullptr;
    std::string text = std::to_string(code);
    if (const char* status = StatusText(code))
        text += std::string(" ") + status;
    return sys::String::NewUTF8(text.c_str());
}

sys::Array* WWW::get_bytes()
{
    if (!get_isDone() || get_error() != nullptr || m_Buffer.Get() == nullptr || m_Buffer->m_Ptr == nullptr)
        return sys::RuntimeArrayNew(sys::RuntimeCorlibClass("System", "Byte"), 0);
    return m_Buffer->get_data();
}

sys::String* WWW::get_text()
{
    sys::Array* bytes = get_bytes();
    return sys::String::NewUTF8(static_cast<const char*>(bytes->Data()), bytes->Length());
}

void WWW::Dispose()
{
    if (m_Request.Get() != nullptr)
        m_Request->Dispose();
}

bool BrumeWebRequest::get_isDone()
{
    return WebRequestCalls::get_isDone(this);
}

bool BrumeWebRequest::get_isNetworkError()
{
    return WebRequestCalls::get_isNetworkError(this);
}

bool BrumeWebRequest::get_isHttpError()
{
    return WebRequestCalls::get_isHttpError(this);
}

sys::String* BrumeWebRequest::get_error()
{
    if (!get_isNetworkError() && !get_isHttpError())
        return nullptr;
    return GetWebErrorString(WebRequestCalls::GetError(this));
}

sys::String* BrumeWebRequest::GetWebErrorString(int32_t code)
{
    return WebRequestCalls::GetWebErrorString(code);
}

void BrumeWebRequest::CheckReady(BrumeWebRequest* request)
{
    if (request == nullptr)
        sys::RaiseNew("System", "NullReferenceException", "The web request is null.");
    if (!request->get_isDone())
        sys::RaiseNew("System", "InvalidOperationException", "The web request has not finished yet.");
    if (request->get_isNetworkError())
    {
        sys::Exception* exception = sys::NewException("System", "InvalidOperationException", "");
        exception->m_Message = request->get_error();
        sys::Raise(exception);
    }
}
} // namespace BrumeEngine::Networking

namespace
{
constexpr const char* kWebRequestModule = "BrumeEngine.BrumeWebRequestModule.dll";
}

BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::Networking::WWW, kWebRequestModule, "BrumeEngine",
                        [](sys::ClassBuilder<BrumeEngine::Networking::WWW>&) {})
BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::Networking::DownloadHandler, kWebRequestModule, "BrumeEngine.Networking",
                        [](sys::ClassBuilder<BrumeEngine::Networking::DownloadHandler>& c) {
                            c.Field("m_Ptr", &BrumeEngine::Networking::DownloadHandler::m_Ptr, sys::kFieldPrivate);
                        })
BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::Networking::DownloadHandlerBuffer, kWebRequestModule, "BrumeEngine.Networking",
                        [](sys::ClassBuilder<BrumeEngine::Networking::DownloadHandlerBuffer>&) {})
BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::Networking::DownloadHandlerAssetBundle, kWebRequestModule,
                        "BrumeEngine.Networking",
                        [](sys::ClassBuilder<BrumeEngine::Networking::DownloadHandlerAssetBundle>&) {})
BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::Networking::UploadHandler, kWebRequestModule, "BrumeEngine.Networking",
                        [](sys::ClassBuilder<BrumeEngine::Networking::UploadHandler>& c) {
                            c.Field("m_Ptr", &BrumeEngine::Networking::UploadHandler::m_Ptr, sys::kFieldPrivate);
                        })
BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::Networking::UploadHandlerRaw, kWebRequestModule, "BrumeEngine.Networking",
                        [](sys::ClassBuilder<BrumeEngine::Networking::UploadHandlerRaw>&) {})
BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::Networking::CertificateHandler, kWebRequestModule, "BrumeEngine.Networking",
                        [](sys::ClassBuilder<BrumeEngine::Networking::CertificateHandler>& c) {
                            c.Field("m_Ptr", &BrumeEngine::Networking::CertificateHandler::m_Ptr,
                                    sys::kFieldPrivate);
                        })
BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::Networking::BrumeWebRequestAsyncOperation, kWebRequestModule,
                        "BrumeEngine.Networking",
                        [](sys::ClassBuilder<BrumeEngine::Networking::BrumeWebRequestAsyncOperation>& c) {
                            c.Field("webRequest",
                                    &BrumeEngine::Networking::BrumeWebRequestAsyncOperation::webRequest,
                                    sys::kFieldPrivate);
                        })
BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::Networking::BrumeWebRequest, kWebRequestModule, "BrumeEngine.Networking",
                        [](sys::ClassBuilder<BrumeEngine::Networking::BrumeWebRequest>& c) {
                            using R = BrumeEngine::Networking::BrumeWebRequest;
                            c.Field("m_Ptr", &R::m_Ptr, sys::kFieldPrivate)
                                .Field("m_DownloadHandler", &R::m_DownloadHandler, sys::kFieldPrivate)
                                .Field("m_UploadHandler", &R::m_UploadHandler, sys::kFieldPrivate)
                                .Field("m_CertificateHandler", &R::m_CertificateHandler, sys::kFieldPrivate)
                                .Field("m_Uri", &R::m_Uri, sys::kFieldPrivate)
                                .Field("disposesCertificateHandler", &R::disposesCertificateHandler)
                                .Field("disposesDownloadHandler", &R::disposesDownloadHandler)
                                .Field("disposesUploadHandler", &R::disposesUploadHandler);
                        })
