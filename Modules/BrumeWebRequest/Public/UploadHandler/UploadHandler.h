#pragma once
// Where a web request's body comes from; the request rewinds it once per
// transfer.
#include <atomic>
#include <cstdint>

#include "Modules/BrumeWebRequest/Public/WebRequestHandlerBase.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class UploadHandler : public WebRequestHandlerBase
{
public:
    virtual void Rewind() = 0;
    // Bytes copied; the all-ones value for an empty handler.
    virtual uint32_t Read(void* destination, uint32_t elementSize, uint32_t count) = 0;
    // In: the most wanted; out: the bytes at the answer (0 and null at the end).
    virtual const uint8_t* Peek(uint32_t* length) = 0;
    virtual void Advance(uint32_t count) = 0;
    virtual uint64_t GetRemaining() = 0;
    virtual const uint8_t* GetData() = 0;
    virtual uint64_t GetBytesSent() = 0;
    virtual float GetProgress() = 0;
    virtual void OnBytesSent(uint64_t) {}

    const core::string& GetContentType() const { return m_ContentType; }
    void SetContentType(const char* type) { m_ContentType.assign(type); }

protected:
    core::string m_ContentType{kMemWebRequest};
};

class UploadHandlerRaw : public UploadHandler
{
public:
    static UploadHandlerRaw* Create(const void* bytes, size_t length, ScriptingObjectPtr wrapper = nullptr);

    void Rewind() override { m_Position = 0; }
    uint32_t Read(void* destination, uint32_t elementSize, uint32_t count) override;
    const uint8_t* Peek(uint32_t* length) override;
    void Advance(uint32_t count) override { m_Position += count; }
    uint64_t GetRemaining() override;
    const uint8_t* GetData() override { return m_Data.empty() ? nullptr : m_Data.data(); }
    uint64_t GetBytesSent() override { return m_Position; }
    float GetProgress() override;

private:
    dynamic_array<uint8_t> m_Data{kMemWebRequest};
    uint64_t m_Position = 0;
};
