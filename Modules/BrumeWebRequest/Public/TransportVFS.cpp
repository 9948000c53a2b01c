#include "Modules/BrumeWebRequest/Public/TransportVFS.h"

#include <cstring>

#include "Modules/BrumeWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/BrumeWebRequest/Public/WebRequestHelpers.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/Utilities/StringUtility.h"

namespace
{
constexpr size_t kSchemeLength = 7; // "file://"
constexpr size_t kPieceSize = 32768;

bool StartsWithLocalHost(const char* text)
{
    return StringStartsWithIgnoreCase(text, "localhost") || StringStartsWithIgnoreCase(text, "127.0.0.1");
}
} // namespace

bool IsLocalFileUrl(const char* url)
{
    if (!StringStartsWithIgnoreCase(url, "file://"))
        return false;
    const char* rest = url + kSchemeLength;
    if (rest[0] == '/' && rest[1] != '/')
        return true;
    return StartsWithLocalHost(rest);
}

core::string GetLocalFilePath(const char* url)
{
    if (!StringStartsWithIgnoreCase(url, "file://"))
        return core::string(url, kMemWebRequest);
    const char* rest = url + kSchemeLength;
    if (StartsWithLocalHost(rest))
        rest += 9;
    return core::string(rest, kMemWebRequest);
}

int32_t TransportVFS::GetErrorCode()
{
    return m_Aborted.load() ? kWebErrorAborted : kWebErrorOK;
}

int32_t TransportVFS::Send(const TransportRequest& request)
{
    if (m_Aborted.load())
        return kWebErrorAborted;
    if (request.method != kWebRequestGet)
        return kWebErrorInvalidMethod;
    const core::string path = GetLocalFilePath(request.url.c_str());
    FileAccessor file;
    if (!file.Open(path.c_str(), FileMode::Read))
    {
        m_Status = 404;
        return kWebErrorGenericHttpError;
    }
    m_Status = 200;
    uint64_t remaining = file.Size();
    DownloadHandler* handler = request.downloadHandler;
    if (handler != nullptr)
        handler->OnReceiveContentLength(remaining);
    uint8_t buffer[kPieceSize];
    while (remaining > 0)
    {
        uint64_t read = 0;
        if (!file.Read(remaining < kPieceSize ? remaining : kPieceSize, buffer, &read))
            break;
        if (m_Aborted.load())
        {
            file.Close();
            return kWebErrorAborted;
        }
        if (handler != nullptr && handler->OnReceiveData(buffer, uint32_t(read)) < read)
            m_Aborted.store(true);
        remaining -= read;
        if (read == 0)
            break;
    }
    file.Close();
    return remaining != 0 ? kWebErrorReadError : kWebErrorOK;
}
