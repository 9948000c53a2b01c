#pragma once

// Test switch of the file layer: make the Nth call of one kind of operation
// fail, as a full disk or a vanished file would. The local and memory
// handlers consult it (writes to archive and memory files alike, see
// IFileBackedHandler); a failure reports FileError::Unknown.

#include <cstdint>

enum class FileOperation : uint32_t
{
    Open,
    Read,
    Write,
    Delete,
    Move,
    CreateDirectory,
    Count
};

// The nth call (1 = the next one) of `operation` from now fails; 0 disarms.
void FailNthFileOperation(FileOperation operation, uint32_t n);
void ResetFileFaults();
// Counts one call; true when this call is the one to fail.
bool FileOperationShouldFail(FileOperation operation);
