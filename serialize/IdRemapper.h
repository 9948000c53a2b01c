#pragma once
// The persistent manager's identifiers: the two maps between (file index,
// local identifier) and instance identifier, the counter that hands out new
// identifiers, and the preallocation window of a transient whole-file load,
// in which an object of the window's file has the identifier
// windowBase + 2 x its local identifier without any map entry. Guarded by
// the manager's loading lock.
#include <cstdint>
#include <map>

#include "serialize/FileLocalReference.h"

class IdRemapper
{
public:
    // The object's identifier, a new one when it has none; 0 for file index
    // -1 and when the identifiers are used up.
    int32_t InstanceIdFor(const FileObjectId& fileObject);
    bool FileObjectFor(int32_t instanceID, FileObjectId& out) const;
    void RemoveMapping(int32_t instanceID);
    // Removes the mappings of every object of the file.
    void RemoveFile(int32_t fileIndex);

    // Opens the window for local identifiers 0 ... largestLocalId of a file
    // and returns its base; 0 (no window) when it would not fit in the
    // identifier range, and the objects then get mappings as usual.
    int32_t OpenWindow(int32_t fileIndex, int64_t largestLocalId);
    void CloseWindow();

    int32_t GetHighestInstanceId() const { return m_HighestInstanceId; }
    // For tests and the manager's own consistency check.
    const std::map<FileObjectId, int32_t>& FileObjectToId() const { return m_FileObjectToId; }

private:
    bool InWindow(const FileObjectId& fileObject) const;

    std::map<FileObjectId, int32_t> m_FileObjectToId;
    std::map<int32_t, FileObjectId> m_IdToFileObject;
    int32_t m_HighestInstanceId = 0;
    int32_t m_WindowBase = 0;
    int32_t m_WindowEnd = 0;
    int32_t m_WindowFileIndex = -1;
};
