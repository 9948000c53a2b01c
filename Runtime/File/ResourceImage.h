#pragma once

// A whole file read into one 16-byte aligned buffer.

#include <cstdint>

class ResourceImage
{
public:
    // Logs "Resource image couldn't be loaded completely" when the file
    // cannot be read in full; the buffer stays allocated either way.
    explicit ResourceImage(const char* path);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const uint8_t* GetData() const { return m_Data; }
    uint64_t GetSize() const { return m_Size; }

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
};
