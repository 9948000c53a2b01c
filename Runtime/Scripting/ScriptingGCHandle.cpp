#include "Runtime/Scripting/ScriptingGCHandle.h"

#include <atomic>

#include "platform/scripting-runtime/ScriptObject.h"

// A wrapper is bound under the object-registry mutex but read without it:
// the weakness is stored last with release and read first with acquire, so
// a reader that sees a handle kind also sees the handle and the object.
void ScriptingGCHandle::Acquire(ScriptingObjectPtr object, ScriptingGCHandleWeakness weakness)
{
    uint64_t handle = kNoHandle;
    ScriptingObjectPtr kept = nullptr;
    if (object != nullptr && weakness == kGCHandleWeak)
        handle = sys::RuntimeGCHandleNewWeak(object);
    else if (object != nullptr)
    {
        handle = sys::RuntimeGCHandleNew(object);
        kept = object;
    }
    std::atomic_ref<uint64_t>(m_Handle).store(handle, std::memory_order_relaxed);
    std::atomic_ref<ScriptingObjectPtr>(m_Object).store(kept, std::memory_order_relaxed);
    std::atomic_ref<ScriptingGCHandleWeakness>(m_Weakness).store(weakness, std::memory_order_release);
}

void ScriptingGCHandle::Release()
{
    FreeHandle();
    m_Handle = kNoHandle;
    m_Weakness = kGCHandleNone;
    m_Object = nullptr;
}

void ScriptingGCHandle::FreeHandle()
{
    if (m_Handle != kNoHandle)
        sys::RuntimeGCHandleFree(static_cast<uint32_t>(m_Handle));
}

ScriptingObjectPtr ScriptingGCHandle::GetTarget(uint64_t handle)
{
    return handle == kNoHandle ? nullptr : sys::RuntimeGCHandleGetTarget(static_cast<uint32_t>(handle));
}

ScriptingObjectPtr ScriptingGCHandle::Resolve() const
{
    ScriptingGCHandle& self = const_cast<ScriptingGCHandle&>(*this);
    const ScriptingGCHandleWeakness weakness =
        std::atomic_ref<ScriptingGCHandleWeakness>(self.m_Weakness).load(std::memory_order_acquire);
    if (weakness == kGCHandleStrong)
        return std::atomic_ref<ScriptingObjectPtr>(self.m_Object).load(std::memory_order_relaxed);
    const uint64_t handle = std::atomic_ref<uint64_t>(self.m_Handle).load(std::memory_order_relaxed);
    return handle == kNoHandle ? nullptr : GetTarget(handle);
}

uint32_t ScriptingGCHandleLiveCount()
{
    return sys::RuntimeGCHandleLiveCount();
}
