#pragma once
// Internal calls of the web-request module's classes in
// BrumeEngine.Networking: the request, and the download, upload and
// certificate handlers. Every class here is a handle class (native pointer in
// the first field); a wrapper without its native object raises
// ArgumentNullException. The module registers these when it initialises
// (Modules/BrumeWebRequest). One list per class, so that the scripting side
// declares each class's slots in its own namespace.
#include "Runtime/Export/BindingTypes.h"

#define BRUME_WEB_REQUEST_BINDINGS(X)                                                                                  \
    X("BrumeEngine.Networking", BrumeWebRequest, Create, "()", intptr_t())                                              \
    X("BrumeEngine.Networking", BrumeWebRequest, Release, "()", void(ScriptingObjectPtr))                               \
    X("BrumeEngine.Networking", BrumeWebRequest, BeginWebRequest, "()", ScriptingObjectPtr(ScriptingObjectPtr))         \
    X("BrumeEngine.Networking", BrumeWebRequest, Abort, "()", void(ScriptingObjectPtr))                                 \
    X("BrumeEngine.Networking", BrumeWebRequest, SetMethod,                                                            \
      "(BrumeEngine.Networking.BrumeWebRequest/BrumeWebRequestMethod)", int32_t(ScriptingObjectPtr, int32_t))           \
    X("BrumeEngine.Networking", BrumeWebRequest, SetCustomMethod, "(System.String)",                                   \
      int32_t(ScriptingObjectPtr, ScriptingStringPtr))                                                                 \
    X("BrumeEngine.Networking", BrumeWebRequest, GetError, "()", int32_t(ScriptingObjectPtr))                          \
    X("BrumeEngine.Networking", BrumeWebRequest, GetUrl, "()", ScriptingStringPtr(ScriptingObjectPtr))                 \
    X("BrumeEngine.Networking", BrumeWebRequest, SetUrl, "(System.String)",                                            \
      int32_t(ScriptingObjectPtr, ScriptingStringPtr))                                                                 \
    X("BrumeEngine.Networking", BrumeWebRequest, get_responseCode, "()", int64_t(ScriptingObjectPtr))                  \
    X("BrumeEngine.Networking", BrumeWebRequest, IsExecuting, "()", bool(ScriptingObjectPtr))                          \
    X("BrumeEngine.Networking", BrumeWebRequest, get_isModifiable, "()", bool(ScriptingObjectPtr))                     \
    X("BrumeEngine.Networking", BrumeWebRequest, get_isDone, "()", bool(ScriptingObjectPtr))                           \
    X("BrumeEngine.Networking", BrumeWebRequest, get_isNetworkError, "()", bool(ScriptingObjectPtr))                   \
    X("BrumeEngine.Networking", BrumeWebRequest, get_isHttpError, "()", bool(ScriptingObjectPtr))                      \
    X("BrumeEngine.Networking", BrumeWebRequest, GetDownloadProgress, "()", float(ScriptingObjectPtr))                 \
    X("BrumeEngine.Networking", BrumeWebRequest, get_downloadedBytes, "()", uint64_t(ScriptingObjectPtr))              \
    X("BrumeEngine.Networking", BrumeWebRequest, SetChunked, "(System.Boolean)", int32_t(ScriptingObjectPtr, bool))    \
    X("BrumeEngine.Networking", BrumeWebRequest, InternalSetRequestHeader, "(System.String,System.String)",            \
      int32_t(ScriptingObjectPtr, ScriptingStringPtr, ScriptingStringPtr))                                             \
    X("BrumeEngine.Networking", BrumeWebRequest, GetResponseHeader, "(System.String)",                                 \
      ScriptingStringPtr(ScriptingObjectPtr, ScriptingStringPtr))                                                      \
    X("BrumeEngine.Networking", BrumeWebRequest, GetResponseHeaderKeys, "()", ScriptingArrayPtr(ScriptingObjectPtr))   \
    X("BrumeEngine.Networking", BrumeWebRequest, SetUploadHandler, "(BrumeEngine.Networking.UploadHandler)",           \
      int32_t(ScriptingObjectPtr, ScriptingObjectPtr))                                                                 \
    X("BrumeEngine.Networking", BrumeWebRequest, SetDownloadHandler, "(BrumeEngine.Networking.DownloadHandler)",       \
      int32_t(ScriptingObjectPtr, ScriptingObjectPtr))                                                                 \
    X("BrumeEngine.Networking", BrumeWebRequest, GetWebErrorString,                                                    \
      "(BrumeEngine.Networking.BrumeWebRequest/BrumeWebRequestError)", ScriptingStringPtr(int32_t))

#define BRUME_DOWNLOAD_HANDLER_BINDINGS(X)                                                                             \
    X("BrumeEngine.Networking", DownloadHandler, Release, "()", void(ScriptingObjectPtr))                              \
    X("BrumeEngine.Networking", DownloadHandler, GetContentType, "()", ScriptingStringPtr(ScriptingObjectPtr))         \
    X("BrumeEngine.Networking", DownloadHandler, InternalGetByteArray, "(BrumeEngine.Networking.DownloadHandler)",     \
      ScriptingArrayPtr(ScriptingObjectPtr))

#define BRUME_DOWNLOAD_HANDLER_BUFFER_BINDINGS(X)                                                                      \
    X("BrumeEngine.Networking", DownloadHandlerBuffer, Create, "(BrumeEngine.Networking.DownloadHandlerBuffer)",       \
      intptr_t(ScriptingObjectPtr))

#define BRUME_UPLOAD_HANDLER_BINDINGS(X)                                                                               \
    X("BrumeEngine.Networking", UploadHandler, Release, "()", void(ScriptingObjectPtr))

#define BRUME_UPLOAD_HANDLER_RAW_BINDINGS(X)                                                                           \
    X("BrumeEngine.Networking", UploadHandlerRaw, Create, "(BrumeEngine.Networking.UploadHandlerRaw,System.Byte[])",   \
      intptr_t(ScriptingObjectPtr, ScriptingArrayPtr))                                                                 \
    X("BrumeEngine.Networking", UploadHandlerRaw, InternalSetContentType, "(System.String)",                           \
      void(ScriptingObjectPtr, ScriptingStringPtr))

#define BRUME_CERTIFICATE_HANDLER_BINDINGS(X)                                                                          \
    X("BrumeEngine.Networking", CertificateHandler, Release, "()", void(ScriptingObjectPtr))

#define BRUME_ALL_WEB_REQUEST_BINDINGS(X)                                                                              \
    BRUME_WEB_REQUEST_BINDINGS(X)                                                                                      \
    BRUME_DOWNLOAD_HANDLER_BINDINGS(X)                                                                                 \
    BRUME_DOWNLOAD_HANDLER_BUFFER_BINDINGS(X)                                                                          \
    BRUME_UPLOAD_HANDLER_BINDINGS(X)                                                                                   \
    BRUME_UPLOAD_HANDLER_RAW_BINDINGS(X)                                                                               \
    BRUME_CERTIFICATE_HANDLER_BINDINGS(X)

BRUME_ALL_WEB_REQUEST_BINDINGS(BRUME_BINDING_DECLARE)
