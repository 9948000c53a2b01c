#include "Runtime/File/ResourceImage.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"

ResourceImage::ResourceImage(const char* path)
{
    m_Size = GetFileLength(path);
    if (m_Size == 0)
        return;
    if (m_Size <= SIZE_MAX)
        m_Data = static_cast<uint8_t*>(BRUME_MALLOC_NULL(kMemResource, size_t(m_Size), kDefaultMemoryAlignment));
    if (m_Data == nullptr)
        m_Size = 0;
    File file;
    bool complete = m_Data != nullptr && file.Open(path, FileMode::Read) && file.ReadAt(0, m_Data, m_Size) == m_Size;
    if (!complete)
        LOG_ERROR("Resource image couldn't be loaded completely");
}

ResourceImage::~ResourceImage()
{
    BRUME_FREE(kMemResource, m_Data);
}
