#pragma once

// The result of a directory enumeration: items never move once added, so a
// caller may keep references while the list grows.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/File/FileEntry.h"

struct FileListItem
{
    char path[kPathBufferSize]; // directory path, one '/', child name
    uint64_t lastModified;      // date-time ticks
    bool isDirectory;
    bool isSymbolicLink;
    bool isHidden; // the name begins with '.'
};

// Enumeration filter bits.
namespace FileListFilter
{
constexpr uint32_t kSkipHiddenFiles = 2;
constexpr uint32_t kSkipHiddenFolders = 4;
constexpr uint32_t kSkipVisibleFiles = 8;
constexpr uint32_t kSkipVisibleFolders = 16;
// Names beginning with '.', "cvs" in any case, and names ending with '~'.
constexpr uint32_t kSkipIgnored = 32;
// Files whose name ends with ".tmp" in any case.
constexpr uint32_t kSkipTempFiles = 64;
// Not a filter: list nothing, add file sizes to the total instead.
constexpr uint32_t kSizeOnly = 128;
} // namespace FileListFilter

// Whether the filter skips a child with this name (size mode aside).
bool FileListFilterSkips(uint32_t filter, const char* name, bool isDirectory);

class FileList
{
public:
    static constexpr size_t kBlockItems = 32;

    explicit FileList(MemLabelId label = kMemFile);
    ~FileList();
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;

    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    FileListItem& operator[](size_t i) { return m_Blocks[i / kBlockItems][i % kBlockItems]; }
    const FileListItem& operator[](size_t i) const { return m_Blocks[i / kBlockItems][i % kBlockItems]; }

    // Appends a zeroed item and returns it.
    FileListItem& Add();
    // Drops the last item (an enumeration that turned out to refuse it).
    void PopBack();
    void Clear();

private:
    MemLabelId m_Label;
    size_t m_Count = 0;
    size_t m_BlockCount = 0;
    size_t m_BlockCapacity = 0;
    FileListItem** m_Blocks = nullptr;
};
