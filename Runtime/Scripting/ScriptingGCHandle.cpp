#include "Runtime/Scripting/ScriptingGCHandle.h"

#include "platform/scripting-runtime/ScriptObject.h"

void ScriptingGCHandle::Acquire(ScriptingObjectPtr object, ScriptingGCHandleWeakness weakness)
{
    m_Weakness = weakness;
    if (object == nullptr)
    {
        m_Handle = kNoHandle;
        m_Object = nullptr;
        return;
    }
    if (weakness == kGCHandleWeak)
    {
        m_Handle = sys::RuntimeGCHandleNewWeak(object);
        m_Object = nullptr;
    }
    else
    {
        m_Handle = sys::RuntimeGCHandleNew(object);
        m_Object = object;
    }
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
    if (m_Weakness == kGCHandleStrong)
        return m_Object;
    return m_Handle == kNoHandle ? nullptr : GetTarget(m_Handle);
}

uint32_t ScriptingGCHandleLiveCount()
{
    return sys::RuntimeGCHandleLiveCount();
}
