#include "Modules/BrumeWebRequest/Public/WebRequestHandlerBase.h"

#include "Runtime/Allocator/MemoryMacros.h"

WebRequestHandlerBase::~WebRequestHandlerBase()
{
    SetScriptObject(nullptr);
}

void WebRequestHandlerBase::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        BRUME_DELETE(this, kMemWebRequest);
}

void WebRequestHandlerBase::SetScriptObject(ScriptingObjectPtr wrapper)
{
    if (m_ScriptObject.HasHandle())
    {
        OnUnbindScriptObject();
        m_ScriptObject.Release();
    }
    if (wrapper != nullptr)
    {
        m_ScriptObject.AcquireWeak(wrapper);
        OnBindScriptObject();
    }
}
