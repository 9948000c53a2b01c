#include "Runtime/File/AsyncReadManager.h"

#include "Runtime/File/File.h"

void AsyncReadRequest(AsyncReadCommand& command)
{
    command.status = AsyncReadCommand::kQueued;
    if (command.skip != 0)
    {
        command.status = AsyncReadCommand::kFailed;
        return;
    }
    AsyncReadSyncRequest(command);
}

void AsyncReadWaitDone(AsyncReadCommand&)
{
}

void AsyncReadSyncRequest(AsyncReadCommand& command)
{
    File file;
    bool ok = file.Open(command.path.c_str(), FileMode::Read) &&
              (command.size == 0 || file.ReadAt(command.offset, command.buffer, command.size) == command.size);
    command.status = ok ? AsyncReadCommand::kDone : AsyncReadCommand::kFailed;
}

void AsyncReadCloseCachedFile(const char*)
{
}
