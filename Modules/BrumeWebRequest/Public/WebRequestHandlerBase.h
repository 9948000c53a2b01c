#pragma once
// What download and upload handlers share: an atomic reference count (one
// reference at creation; the last Release destroys) and a weakly bound
// scripting wrapper, so a handler never keeps its script object alive.
#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class WebRequestHandlerBase
{
public:
    WebRequestHandlerBase(const WebRequestHandlerBase&) = delete;
    WebRequestHandlerBase& operator=(const WebRequestHandlerBase&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    // Unbinds the wrapper held, then binds the one given (weakly) when not null.
    void SetScriptObject(ScriptingObjectPtr wrapper);

    virtual void OnUnbindScriptObject() {}
    virtual void OnBindScriptObject() {}

protected:
    WebRequestHandlerBase() = default;
    // Unbinds the wrapper.
    virtual ~WebRequestHandlerBase();
    template<typename T>
    friend void BrumeDeleteWithLabel(T* ptr, MemLabelId label);

private:
    std::atomic<int32_t> m_RefCount{1};
    ScriptingGCHandle m_ScriptObject;
};
