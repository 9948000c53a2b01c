#include "Runtime/File/FileList.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/StringUtility.h"

bool FileListFilterSkips(uint32_t filter, const char* name, bool isDirectory)
{
    bool hidden = name[0] == '.';
    if (hidden && (filter & (isDirectory ? FileListFilter::kSkipHiddenFolders : FileListFilter::kSkipHiddenFiles)))
        return true;
    if (!hidden && (filter & (isDirectory ? FileListFilter::kSkipVisibleFolders : FileListFilter::kSkipVisibleFiles)))
        return true;
    size_t length = strlen(name);
    if (filter & FileListFilter::kSkipIgnored)
    {
        if (hidden || StringCompareIgnoreCase(name, "cvs") == 0 || (length > 0 && name[length - 1] == '~'))
            return true;
    }
    if ((filter & FileListFilter::kSkipTempFiles) && !isDirectory && StringEndsWithIgnoreCase(name, length, ".tmp", 4))
        return true;
    return false;
}

FileList::FileList(MemLabelId label) : m_Label(label)
{
}

FileList::~FileList()
{
    for (size_t i = 0; i < m_BlockCount; ++i)
        BRUME_FREE(m_Label, m_Blocks[i]);
    BRUME_FREE(m_Label, m_Blocks);
}

FileListItem& FileList::Add()
{
    size_t index = m_Count;
    if (index / kBlockItems >= m_BlockCount)
    {
        if (m_BlockCount == m_BlockCapacity)
        {
            size_t capacity = m_BlockCapacity == 0 ? 4 : m_BlockCapacity * 2;
            m_Blocks = static_cast<FileListItem**>(BRUME_REALLOC(m_Label, m_Blocks, capacity * sizeof(FileListItem*)));
            m_BlockCapacity = capacity;
        }
        m_Blocks[m_BlockCount++] = static_cast<FileListItem*>(BRUME_MALLOC(m_Label, kBlockItems * sizeof(FileListItem)));
    }
    ++m_Count;
    FileListItem& item = (*this)[index];
    memset(&item, 0, sizeof(item));
    return item;
}

void FileList::PopBack()
{
    if (m_Count > 0)
        --m_Count;
}

void FileList::Clear()
{
    m_Count = 0;
}
