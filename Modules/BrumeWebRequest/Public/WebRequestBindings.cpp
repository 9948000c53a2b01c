// Native wrappers of the web-request classes in BrumeEngine.Networking,
// registered when the module initialises (the module is linked only where it
// is used).
#include "Modules/BrumeWebRequest/Public/WebRequestBindings.h"

#include <climits>
#include <cstring>

#include "Modules/BrumeWebRequest/Public/BrumeWebRequest.h"
#include "Modules/BrumeWebRequest/Public/CertificateHandler/CertificateHandler.h"
#include "Modules/BrumeWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/BrumeWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Modules/BrumeWebRequest/Public/WebRequestHelpers.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Export/ResourcesBindings.h"
#include "Runtime/Export/WebRequestBindings.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingClassProxy.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
template <class T>
T& Require(ScriptingObjectPtr self)
{
    return *static_cast<T*>(bindings::RequireHandle(self));
}

template <class T>
T* Optional(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? static_cast<T*>(ScriptingObjectGetCachedPtr(wrapper)) : nullptr;
}

// Release drops the wrapper's reference and forgets the pointer, so a second
// call raises instead of releasing a freed object.
template <class T>
void ReleaseHandle(ScriptingObjectPtr self)
{
    T& native = Require<T>(self);
    ScriptingObjectSetCachedPtr(self, nullptr);
    native.Release();
}

ScriptingClassPtr AsyncOperationClass()
{
    // Resolved at each script manager start (the module's class cache).
    static ScriptingClassProxy* proxy =
        FindScriptingClassProxy("::Scripting::BrumeEngine::Networking::BrumeWebRequestAsyncOperationProxy");
    return proxy != nullptr ? proxy->klass : nullptr;
}
} // namespace

// --- BrumeWebRequest ----------------------------------------------------------------------------

intptr_t BrumeWebRequest_Create()
{
    return reinterpret_cast<intptr_t>(BrumeWebRequest::Create());
}

void BrumeWebRequest_Release(ScriptingObjectPtr self)
{
    ReleaseHandle<BrumeWebRequest>(self);
}

ScriptingObjectPtr BrumeWebRequest_BeginWebRequest(ScriptingObjectPtr self)
{
    BrumeWebRequest& request = Require<BrumeWebRequest>(self);
    if (!request.IsModifiable())
        ScriptingRaiseException(ScriptingCreateInvalidOperationException(
            "BrumeWebRequest has already been sent; cannot begin sending the request again"));
    int32_t error = kWebErrorOK;
    BrumeWebRequestAsyncOperation* operation = request.BeginWithOperation(&error);
    if (operation != nullptr)
    {
        ScriptingClassPtr klass = AsyncOperationClass();
        if (klass == nullptr)
        {
            operation->Release();
            ScriptingRaiseException(ScriptingCreateInvalidOperationException(
                "BrumeWebRequestAsyncOperation has no scripting class"));
        }
        return WrapAsyncOperation(operation, klass);
    }
    // An abort stored before sending ends the request quietly.
    if (error != kWebErrorAborted)
    {
        const char* text = GetWebErrorString(error);
        ScriptingRaiseException(ScriptingCreateInvalidOperationException("%s", text != nullptr ? text : ""));
    }
    return nullptr;
}

void BrumeWebRequest_Abort(ScriptingObjectPtr self)
{
    Require<BrumeWebRequest>(self).Abort();
}

int32_t BrumeWebRequest_SetMethod(ScriptingObjectPtr self, int32_t method)
{
    return Require<BrumeWebRequest>(self).SetMethod(method);
}

int32_t BrumeWebRequest_SetCustomMethod(ScriptingObjectPtr self, ScriptingStringPtr method)
{
    BrumeWebRequest& request = Require<BrumeWebRequest>(self);
    bindings::StringMarshaller text(method);
    return request.SetCustomMethod(text.Get().c_str());
}

int32_t BrumeWebRequest_GetError(ScriptingObjectPtr self)
{
    return Require<BrumeWebRequest>(self).GetError();
}

ScriptingStringPtr BrumeWebRequest_GetUrl(ScriptingObjectPtr self)
{
    return bindings::StringResult(Require<BrumeWebRequest>(self).GetUrl());
}

int32_t BrumeWebRequest_SetUrl(ScriptingObjectPtr self, ScriptingStringPtr url)
{
    BrumeWebRequest& request = Require<BrumeWebRequest>(self);
    bindings::StringMarshaller text(url);
    return request.SetUrl(text.Get().c_str());
}

int64_t BrumeWebRequest_get_responseCode(ScriptingObjectPtr self)
{
    return Require<BrumeWebRequest>(self).GetResponseCode();
}

bool BrumeWebRequest_IsExecuting(ScriptingObjectPtr self)
{
    return Require<BrumeWebRequest>(self).IsExecuting();
}

bool BrumeWebRequest_get_isModifiable(ScriptingObjectPtr self)
{
    return Require<BrumeWebRequest>(self).IsModifiable();
}

bool BrumeWebRequest_get_isDone(ScriptingObjectPtr self)
{
    return Require<BrumeWebRequest>(self).IsDone();
}

bool BrumeWebRequest_get_isNetworkError(ScriptingObjectPtr self)
{
    return Require<BrumeWebRequest>(self).IsNetworkError();
}

bool BrumeWebRequest_get_isHttpError(ScriptingObjectPtr self)
{
    return Require<BrumeWebRequest>(self).IsHttpError();
}

float BrumeWebRequest_GetDownloadProgress(ScriptingObjectPtr self)
{
    return Require<BrumeWebRequest>(self).GetDownloadProgress();
}

uint64_t BrumeWebRequest_get_downloadedBytes(ScriptingObjectPtr self)
{
    return Require<BrumeWebRequest>(self).GetDownloadedBytes();
}

int32_t BrumeWebRequest_SetChunked(ScriptingObjectPtr self, bool chunked)
{
    return Require<BrumeWebRequest>(self).SetChunked(chunked);
}

int32_t BrumeWebRequest_InternalSetRequestHeader(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                 ScriptingStringPtr value)
{
    BrumeWebRequest& request = Require<BrumeWebRequest>(self);
    bindings::StringMarshaller nameText(name);
    bindings::StringMarshaller valueText(value);
    return request.InternalSetRequestHeader(nameText.Get().c_str(), valueText.Get().c_str());
}

ScriptingStringPtr BrumeWebRequest_GetResponseHeader(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    BrumeWebRequest& request = Require<BrumeWebRequest>(self);
    bindings::StringMarshaller nameText(name);
    core::string value;
    if (!request.GetResponseHeader(nameText.Get().c_str(), value))
        return nullptr;
    return bindings::StringResult(value);
}

ScriptingArrayPtr BrumeWebRequest_GetResponseHeaderKeys(ScriptingObjectPtr self)
{
    const dynamic_array<core::string> keys = Require<BrumeWebRequest>(self).GetResponseHeaderKeys();
    if (keys.empty())
        return nullptr;
    return bindings::StringArrayResult(keys);
}

int32_t BrumeWebRequest_SetUploadHandler(ScriptingObjectPtr self, ScriptingObjectPtr handler)
{
    return Require<BrumeWebRequest>(self).SetUploadHandler(Optional<UploadHandler>(handler));
}

int32_t BrumeWebRequest_SetDownloadHandler(ScriptingObjectPtr self, ScriptingObjectPtr handler)
{
    return Require<BrumeWebRequest>(self).SetDownloadHandler(Optional<DownloadHandler>(handler));
}

ScriptingStringPtr BrumeWebRequest_GetWebErrorString(int32_t code)
{
    return bindings::StringResultOrNull(GetWebErrorString(code));
}

// --- handlers -----------------------------------------------------------------------------------

void DownloadHandler_Release(ScriptingObjectPtr self)
{
    ReleaseHandle<DownloadHandler>(self);
}

ScriptingStringPtr DownloadHandler_GetContentType(ScriptingObjectPtr self)
{
    return bindings::StringResult(Require<DownloadHandler>(self).GetContentType());
}

ScriptingArrayPtr DownloadHandler_InternalGetByteArray(ScriptingObjectPtr wrapper)
{
    DownloadHandler* handler = Optional<DownloadHandler>(wrapper);
    if (handler == nullptr)
        ScriptingRaiseNullReferenceExceptionFormat("DownloadHandler has already been destroyed");
    const uint64_t length = handler->GetDataLength();
    // A body too long for a script array is refused rather than cut.
    if (length > uint64_t(INT32_MAX))
        ScriptingRaiseArgumentException("Downloaded data is too large for a byte array (%llu bytes)",
                                        static_cast<unsigned long long>(length));
    ScriptingArrayPtr array = ScriptingNewArray(GetCommonScriptingClasses().byte, 1, uintptr_t(length));
    if (length != 0)
        std::memcpy(ScriptingArrayElementAddress(array, 0, 1), handler->GetData(), size_t(length));
    return array;
}

intptr_t DownloadHandlerBuffer_Create(ScriptingObjectPtr wrapper)
{
    return reinterpret_cast<intptr_t>(static_cast<DownloadHandler*>(DownloadHandlerBuffer::Create(wrapper)));
}

void UploadHandler_Release(ScriptingObjectPtr self)
{
    ReleaseHandle<UploadHandler>(self);
}

intptr_t UploadHandlerRaw_Create(ScriptingObjectPtr wrapper, ScriptingArrayPtr bytes)
{
    const uintptr_t length = bytes != nullptr ? ScriptingArrayLength(bytes) : 0;
    const void* data = length != 0 ? ScriptingArrayElementAddress(bytes, 0, 1) : nullptr;
    return reinterpret_cast<intptr_t>(static_cast<UploadHandler*>(UploadHandlerRaw::Create(data, length, wrapper)));
}

void UploadHandlerRaw_InternalSetContentType(ScriptingObjectPtr self, ScriptingStringPtr type)
{
    UploadHandler& handler = Require<UploadHandler>(self);
    bindings::StringMarshaller text(type);
    handler.SetContentType(text.Get().c_str());
}

void CertificateHandler_Release(ScriptingObjectPtr self)
{
    ReleaseHandle<CertificateHandler>(self);
}

void RegisterWebRequestBindings()
{
    static const InternalCallEntry kCalls[] = {BRUME_ALL_WEB_REQUEST_BINDINGS(BRUME_BINDING_ENTRY)};
    for (const InternalCallEntry& entry : kCalls)
        ScriptingRegisterInternalCall(entry.name, entry.function);
}
