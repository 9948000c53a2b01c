#pragma once
// The scripting side of a web request, as far as a finished request is read:
// its state and error, and its download handler through the checked
// accessor DownloadHandler::GetReadyHandler<T>; and the handler and operation
// classes the engine's calls create and fill. All are handle classes: the
// native pointer is the first field.
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/AsyncOperation.h"
#include "platform/scripting-runtime/ScriptObject.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Matrix4x4.h"
#include "scripting-api/Core/Object.h"

namespace BrumeEngine::Networking
{
class BrumeWebRequest;

class DownloadHandler : public sys::Object
{
    BRUME_SCRIPT_CLASS(DownloadHandler, sys::Object)
public:
    void* m_Ptr = nullptr;

    // The handler of a finished request that did not fail at network level,
    // as a T (null when it has none). NullReferenceException for a null
    // request; InvalidOperationException while it runs, then for a network
    // error (with the request's error text).
    template <class T>
    static T* GetReadyHandler(BrumeWebRequest* request);
    // Frees the native handler once; later calls do nothing.
    void Dispose();
};

class DownloadHandlerBuffer : public DownloadHandler
{
    BRUME_SCRIPT_CLASS(DownloadHandlerBuffer, DownloadHandler)
public:
    static sys::Ref<DownloadHandlerBuffer> Create();
    // The bytes received so far (a new array).
    sys::Array* get_data();
};

class DownloadHandlerAssetBundle : public DownloadHandler
{
    BRUME_SCRIPT_CLASS(DownloadHandlerAssetBundle, DownloadHandler)
public:
    // Takes the bundle from the engine cache when that version is there,
    // else downloads it and stores it there.
    static sys::Ref<DownloadHandlerAssetBundle> CreateCached(sys::String* url, Hash128 hash, uint32_t crc);
    // The bundle of a finished request, or null.
    BrumeEngine::Object* get_assetBundle();
};

class UploadHandler : public sys::Object
{
    BRUME_SCRIPT_CLASS(UploadHandler, sys::Object)
public:
    void* m_Ptr = nullptr;
};

class UploadHandlerRaw : public UploadHandler
{
    BRUME_SCRIPT_CLASS(UploadHandlerRaw, UploadHandler)
};

class CertificateHandler : public sys::Object
{
    BRUME_SCRIPT_CLASS(CertificateHandler, sys::Object)
public:
    void* m_Ptr = nullptr;
};

// What BeginWebRequest answers; the caller sets webRequest.
class BrumeWebRequestAsyncOperation : public AsyncOperation
{
    BRUME_SCRIPT_CLASS(BrumeWebRequestAsyncOperation, AsyncOperation)
public:
    sys::Ref<BrumeWebRequest> webRequest;
};

class BrumeWebRequest : public sys::Object
{
    BRUME_SCRIPT_CLASS(BrumeWebRequest, sys::Object)
public:
    void* m_Ptr = nullptr;
    sys::Ref<DownloadHandler> m_DownloadHandler;
    sys::Ref<sys::Object> m_UploadHandler;
    sys::Ref<sys::Object> m_CertificateHandler;
    sys::Ref<sys::Object> m_Uri;
    bool disposesCertificateHandler = true;
    bool disposesDownloadHandler = true;
    bool disposesUploadHandler = true;

    // A GET request of the url with the handler (and no upload handler).
    static sys::Ref<BrumeWebRequest> Get(sys::String* url, DownloadHandler* handler);
    // Sends the request; the operation finishes with it.
    BrumeWebRequestAsyncOperation* BeginWebRequest();
    uint64_t get_downloadedBytes();
    int64_t get_responseCode();
    // Frees the native request and its download handler once.
    void Dispose();

    bool get_isDone();
    bool get_isNetworkError();
    bool get_isHttpError();
    // Null unless the request failed (network or HTTP); then the text of
    // its error code.
    sys::String* get_error();
    DownloadHandler* get_downloadHandler() const { return m_DownloadHandler.Get(); }
    // The text of codes 2 to 38, else null.
    static sys::String* GetWebErrorString(int32_t code);

    // Raises what GetReadyHandler<T> raises before its cast.
    static void CheckReady(BrumeWebRequest* request);
};

// The legacy one-call download: a GET of the url with a buffer, sent at
// construction.
class WWW : public sys::Object
{
    BRUME_SCRIPT_CLASS(WWW, sys::Object)
public:
    static sys::Ref<WWW> Create(sys::String* url);
    bool get_isDone();
    // Null while running and on success; the request's error text on a
    // network error; the response code and its status text from 400 on.
    sys::String* get_error();
    // Empty until finished without error.
    sys::Array* get_bytes();
    sys::String* get_text();
    void Dispose();

    BrumeWebRequest* get_request() const { return m_Request.Get(); }

private:
    sys::Ref<BrumeWebRequest> m_Request;
    sys::Ref<DownloadHandlerBuffer> m_Buffer;
};

template <class T>
T* DownloadHandler::GetReadyHandler(BrumeWebRequest* request)
{
    BrumeWebRequest::CheckReady(request);
    return sys::Cast<T>(request->get_downloadHandler());
}
} // namespace BrumeEngine::Networking
