#pragma once
// Asynchronous uploads of streamed texture and mesh data to the device read
// their source files through the asynchronous read cache. No upload exists
// yet, so closing a file only drops it from that cache.

class AsyncUploadManager
{
public:
    // A file whose bundle or archive goes away.
    static void CloseFile(const char* path);
};
