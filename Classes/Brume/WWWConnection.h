#pragma once
// The shell's web-request connection delegate: one per send of a web
// request. It builds the platform request, moves credentials out of the
// URL, runs the connection on the shared queue and hands everything it
// learns to the engine's transport through a table of callbacks. Redirects
// are reported as responses (with an absolute "Location") and never
// followed here.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class BrumeWWWConnectionDelegate;

// The engine's transport entry points; `udata` is the transport.
struct WWWConnectionCallbacks
{
    void (*reportStatus)(void* udata, int64_t status);
    void (*addResponseHeader)(void* udata, const char* name, const char* value);
    void (*reportExpectedLength)(void* udata, uint64_t length);
    void (*receiveData)(void* udata, const uint8_t* bytes, uint32_t length, uint64_t expectedLength);
    void (*reportError)(void* udata, int64_t platformCode);
    void (*complete)(void* udata);
    void (*reportUploadProgress)(void* udata, uint64_t totalWritten);
    // In: the most wanted; out: the bytes at the answer.
    const uint8_t* (*nextUploadChunk)(void* udata, uint32_t* length);
    void (*consumeUpload)(void* udata, uint32_t length);
    bool (*validateCertificate)(void* udata, const uint8_t* der, uint32_t length);
};

typedef std::vector<std::pair<std::string, std::string>> ConnectionHeaderDictionary;

// The URL without user and password (scheme, host, port, path, query and
// fragment kept), and the credentials it carried.
std::string ExtractUserPassFromUrl(const std::string& url, std::string* user, std::string* password);

BrumeWWWConnectionDelegate* WWWConnectionCreate(const WWWConnectionCallbacks* callbacks, void* udata,
                                                const char* method, const ConnectionHeaderDictionary& headers,
                                                const char* url);
// A body with a non-zero length and bytes is sent whole; a non-zero length
// without bytes is streamed in chunks from nextUploadChunk. The time-out is
// in whole seconds; all ones means none.
void WWWConnectionStart(BrumeWWWConnectionDelegate* delegate, const uint8_t* bytes, uint32_t length,
                        uint64_t timeoutSeconds, bool wantCertificateCallback);
void WWWConnectionAbort(BrumeWWWConnectionDelegate* delegate);
// Cancels and frees the delegate; no callback runs after it returns.
void WWWConnectionDestroy(BrumeWWWConnectionDelegate* delegate);
