#include "Runtime/File/IFileBackedHandler.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileFaultInjection.h"
#include "Runtime/File/IFile.h"

namespace
{
bool InjectedWriteFailure(FileEntry& entry, uint64_t* bytesWritten)
{
    if (!FileOperationShouldFail(FileOperation::Write))
        return false;
    *bytesWritten = 0;
    entry.lastError = FileError::Unknown;
    return true;
}
} // namespace

bool IFileBackedHandler::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* file = OpenFile(entry);
    return file != nullptr && file->ReadAt(position, size, buffer, bytesRead);
}

bool IFileBackedHandler::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* file = OpenFile(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool IFileBackedHandler::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data,
                                 uint64_t* bytesWritten)
{
    IFile* file = OpenFile(entry);
    return file != nullptr && !InjectedWriteFailure(entry, bytesWritten) &&
           file->WriteAt(position, size, data, bytesWritten);
}

bool IFileBackedHandler::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    IFile* file = OpenFile(entry);
    return file != nullptr && !InjectedWriteFailure(entry, bytesWritten) && file->Write(size, data, bytesWritten);
}

bool IFileBackedHandler::Seek(FileEntry& entry, int64_t offset, SeekOrigin origin)
{
    IFile* file = OpenFile(entry);
    return file != nullptr && file->Seek(offset, origin);
}

int64_t IFileBackedHandler::Position(FileEntry& entry)
{
    IFile* file = OpenFile(entry);
    return file != nullptr ? int64_t(file->Position()) : 0;
}

bool IFileBackedHandler::SetLength(FileEntry& entry, uint64_t length)
{
    IFile* file = OpenFile(entry);
    return file != nullptr && file->SetLength(length);
}

bool IFileBackedHandler::AdoptOpenFile(FileEntry& entry, IFile* file, MemLabelId label)
{
    if (!file->IsOpen())
    {
        BRUME_DELETE(file, label);
        entry.lastError = FileError::Unknown;
        return false;
    }
    entry.owner = this;
    entry.ioHandler = this;
    entry.handle = file;
    return true;
}
