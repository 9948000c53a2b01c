#include "serialize/IdRemapper.h"

#include <limits>

namespace
{
constexpr int64_t kLargestInstanceId = std::numeric_limits<int32_t>::max() - 1;
}

bool IdRemapper::InWindow(const FileObjectId& fileObject) const
{
    // Local identifiers are 64-bit: one outside the window would wrap onto
    // identifiers of other objects.
    return m_WindowFileIndex != -1 && fileObject.serializedFileIndex == m_WindowFileIndex && fileObject.localIdentifier >= 0 &&
           fileObject.localIdentifier <= (int64_t(m_WindowEnd) - m_WindowBase) / 2;
}

int32_t IdRemapper::InstanceIdFor(const FileObjectId& fileObject)
{
    if (fileObject.serializedFileIndex == -1)
        return 0;
    if (InWindow(fileObject))
        return int32_t(m_WindowBase + 2 * fileObject.localIdentifier);
    auto found = m_FileObjectToId.find(fileObject);
    if (found != m_FileObjectToId.end())
        return found->second;
    if (m_HighestInstanceId > kLargestInstanceId - 2)
        return 0;
    m_HighestInstanceId += 2;
    m_FileObjectToId.emplace(fileObject, m_HighestInstanceId);
    m_IdToFileObject.emplace(m_HighestInstanceId, fileObject);
    return m_HighestInstanceId;
}

bool IdRemapper::FileObjectFor(int32_t instanceID, FileObjectId& out) const
{
    // Window identifiers are even; an odd one names nothing.
    if (m_WindowFileIndex != -1 && instanceID >= m_WindowBase && instanceID <= m_WindowEnd &&
        ((int64_t(instanceID) - m_WindowBase) & 1) == 0)
    {
        out = FileObjectId{m_WindowFileIndex, (int64_t(instanceID) - m_WindowBase) / 2};
        return true;
    }
    auto found = m_IdToFileObject.find(instanceID);
    if (found == m_IdToFileObject.end())
    {
        out = FileObjectId{-1, 0};
        return false;
    }
    out = found->second;
    return true;
}

void IdRemapper::RemoveMapping(int32_t instanceID)
{
    auto found = m_IdToFileObject.find(instanceID);
    if (found == m_IdToFileObject.end())
        return;
    m_FileObjectToId.erase(found->second);
    m_IdToFileObject.erase(found);
}

void IdRemapper::RemoveFile(int32_t fileIndex)
{
    auto first = m_FileObjectToId.lower_bound(FileObjectId{fileIndex, std::numeric_limits<int64_t>::min()});
    auto last = first;
    while (last != m_FileObjectToId.end() && last->first.serializedFileIndex == fileIndex)
    {
        m_IdToFileObject.erase(last->second);
        ++last;
    }
    m_FileObjectToId.erase(first, last);
}

int32_t IdRemapper::OpenWindow(int32_t fileIndex, int64_t largestLocalId)
{
    const int64_t base = int64_t(m_HighestInstanceId) + 2;
    const int64_t span = largestLocalId > 0 ? largestLocalId : 0;
    if (span > (kLargestInstanceId - base) / 2)
        return 0;
    m_WindowBase = int32_t(base);
    m_WindowEnd = int32_t(base + 2 * span);
    m_WindowFileIndex = fileIndex;
    m_HighestInstanceId = m_WindowEnd;
    return m_WindowBase;
}

void IdRemapper::CloseWindow()
{
    m_WindowBase = 0;
    m_WindowEnd = 0;
    m_WindowFileIndex = -1;
}
