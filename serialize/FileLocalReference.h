#pragma once
// How objects of serialized files are named: by their place in the
// persistent manager's file table, and by the reference a file stores.
// Light: the object model's reference code includes it.
#include <cstdint>

// An object's place in the file table.
struct FileObjectId
{
    int32_t serializedFileIndex = -1; // -1: none
    int64_t localIdentifier = 0;

    bool operator==(const FileObjectId& other) const
    {
        return serializedFileIndex == other.serializedFileIndex && localIdentifier == other.localIdentifier;
    }
    bool operator<(const FileObjectId& other) const
    {
        if (serializedFileIndex != other.serializedFileIndex)
            return serializedFileIndex < other.serializedFileIndex;
        return localIdentifier < other.localIdentifier;
    }
};

// An object reference as a file stores it (m_FileID, m_PathID).
struct FileLocalReference
{
    int32_t fileID = 0; // 0: the file holding the reference; n: its n-th external reference
    int64_t pathID = 0; // 0: null reference
};
