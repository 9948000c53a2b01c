#include "scripting-api/WebRequest/BrumeWebRequest.h"

#include "Runtime/Export/WebRequestBindings.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine::Networking
{
namespace WebRequestCalls
{
BRUME_WEB_REQUEST_BINDINGS(BRUME_SCRIPT_SLOT)
} // namespace WebRequestCalls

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
