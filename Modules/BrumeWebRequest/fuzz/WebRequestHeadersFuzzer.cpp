// Any bytes as a peer's response headers ("name: value" lines): joined into a
// response record, read by a buffer handler (content type and length), run
// through the request-header checks, and each value resolved as a redirect
// target.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Modules/BrumeWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/BrumeWebRequest/Public/WebRequestHelpers.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "scripting-api/WebRequest/WebRequestUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = [] {
        InitializeMemory();
        return true;
    }();
    (void)started;
    const std::string text(reinterpret_cast<const char*>(data), size);
    StatusHelper response;
    response.SetCode(302);
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = line.substr(0, colon);
        const std::string value = line.substr(colon + 1);
        response.headers.SetHeader(name.c_str(), value.c_str(), false);
        HeaderHelper request;
        request.SetValidatedHeader(name.c_str(), value.c_str());
        IsValidHeaderValue(value.data(), value.size(), true);
        core::string target;
        core::string failure;
        WebRequestUtils::RedirectTo("https://host.test/a/b?c", value.c_str(), target, failure);
    }
    DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create();
    handler->OnReceiveResponseHeaders(response.headers);
    handler->OnReceiveContentLength(handler->GetContentLength());
    handler->OnReceiveData(data, uint32_t(size));
    handler->GetProgress();
    handler->Release();
    response.IsFollowableRedirect();
    return 0;
}
