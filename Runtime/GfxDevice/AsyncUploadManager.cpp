#include "Runtime/GfxDevice/AsyncUploadManager.h"

#include "Runtime/File/AsyncReadManager.h"

void AsyncUploadManager::CloseFile(const char* path)
{
    AsyncReadCloseCachedFile(path);
}
