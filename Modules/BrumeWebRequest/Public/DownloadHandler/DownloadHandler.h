#pragma once
// Where a web request's response body goes. Called from the request's
// step jobs, the network transport's callback thread and the main thread;
// the transfer keeps writers apart, so handlers take no locks.
#include <atomic>
#include <cstdint>

#include "Modules/BrumeWebRequest/Public/WebRequestHandlerBase.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class HeaderHelper;

class DownloadHandler : public WebRequestHandlerBase
{
public:
    DownloadHandler();
    // Answers the bytes taken.
    virtual uint32_t OnReceiveData(const void* bytes, uint32_t length) = 0;
    virtual void OnReceiveContentLength(uint64_t length) = 0;
    virtual void OnBeforeComplete() {}
    virtual void OnCompleteContent() = 0;
    virtual bool CompletesOnMainThread() { return false; }
    virtual const uint8_t* GetData() = 0;
    virtual uint64_t GetStoredSize() = 0;
    virtual uint64_t GetDataLength() = 0;
    virtual float GetProgress() = 0;
    // A code: 0 goes on, 1 has what it needs without a transfer.
    virtual int32_t OnStart();
    virtual void OnAbort() {}
    virtual void OnReceiveResponseHeaders(const HeaderHelper& headers);
    virtual bool IsDone() { return m_Complete; }
    virtual int32_t GetErrorCode() { return 0; }
    virtual bool IsBusy() { return false; }
    virtual double GetRemainingTime();

    const core::string& GetContentType() const { return m_ContentType; }
    uint64_t GetReceivedBytes() const { return m_Received; }
    bool IsContentLengthKnown() const { return m_ContentLengthKnown.load(std::memory_order_acquire) != 0; }
    uint64_t GetContentLength() const { return m_ContentLength; }

    std::atomic<bool> m_HeadersReceived{false};

protected:
    ~DownloadHandler() override;

    bool m_Complete = false;
    std::atomic<int64_t> m_ContentLengthKnown{0};
    uint64_t m_Received = 0;
    uint64_t m_ContentLength = 0;
    double m_StartTime = 0.0;
    core::string m_ContentType;
};

// Keeps the body in memory. A length announced by the peer is only a hint:
// at most kMaxReservation is reserved ahead and the array grows as bytes
// arrive, so a hostile "Content-Length" allocates nothing by itself.
class DownloadHandlerBuffer : public DownloadHandler
{
public:
    static constexpr uint64_t kMaxReservation = 16u << 20;

    static DownloadHandlerBuffer* Create(ScriptingObjectPtr wrapper = nullptr);

    uint32_t OnReceiveData(const void* bytes, uint32_t length) override;
    void OnReceiveContentLength(uint64_t length) override;
    void OnCompleteContent() override { m_Complete = true; }
    const uint8_t* GetData() override { return m_Data.data(); }
    uint64_t GetStoredSize() override { return m_Data.capacity(); }
    uint64_t GetDataLength() override { return m_Data.size(); }
    float GetProgress() override;

private:
    dynamic_array<uint8_t> m_Data{kMemWebRequest};
    uint64_t m_AnnouncedLength = 0;
};
