#pragma once
// A download that a web-stream audio clip reads while it arrives: counted
// references, the bytes so far under the stream's lock, and whether enough
// has arrived to open or all of it. The kit opens it by the stream's own
// pointer text.
#include <cstddef>
#include <cstdint>
#include <cinttypes>
#include <cstdio>

class IWWWStream
{
public:
    virtual ~IWWWStream() = default;
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual bool IsDone() const = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    // Valid while locked.
    virtual const uint8_t* GetPartialData() const = 0;
    virtual size_t GetPartialSize() const = 0;
    virtual bool HasEnoughDataToOpen() const = 0;
    virtual size_t GetTotalSize() const = 0;

    // The stream's address as "0x" and hex digits, the kit's file name for it.
    const char* GetPointerName()
    {
        std::snprintf(m_Name, sizeof m_Name, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(this));
        return m_Name;
    }

private:
    char m_Name[32] = {};
};
