#include "Modules/BrumeWebRequestAssetBundle/Public/DownloadHandlerAssetBundle.h"

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Export/WebRequestAssetBundleBindings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Utilities/GlobalCallbackLists.h"

namespace
{
void LogNoStackTrace(const char* format, const core::string& text)
{
    LOG_WITH_MODE(LogMode::kError | LogMode::kNoStackTrace, 0, format, text.c_str());
}
} // namespace

DownloadHandlerAssetBundle* DownloadHandlerAssetBundle::Create(const char* url, const char* name, const Hash128& hash,
                                                               uint32_t crc, ScriptingObjectPtr wrapper)
{
    DownloadHandlerAssetBundle* handler = new (kMemWebRequest, alignof(DownloadHandlerAssetBundle), __FILE__, __LINE__)
        DownloadHandlerAssetBundle();
    // Two references: the handler's, and the in-flight one given back when
    // the bundle is taken (or the load is cancelled).
    AssetBundleLoadFromCacheAsyncOperation* operation =
        BRUME_NEW(AssetBundleLoadFromCacheAsyncOperation, kMemDefault)(kMemDefault, url != nullptr ? url : "");
    operation->m_Hash = hash;
    operation->m_CachedBundleName.assign(name != nullptr ? name : "");
    operation->m_ExpectedCrc = crc;
    operation->m_CacheFolderName = GetVersionFolderName(url != nullptr ? url : "", name != nullptr ? name : "", hash);
    handler->m_Operation = operation;
    if (wrapper != nullptr)
        handler->SetScriptObject(wrapper);
    return handler;
}

DownloadHandlerAssetBundle::~DownloadHandlerAssetBundle()
{
    if (m_Operation != nullptr)
    {
        // Unless the bundle was taken, the load still holds its in-flight
        // reference, archive and cache version: let them go.
        if (m_State != kBundleHandlerTaken)
            m_Operation->Cancel();
        m_Operation->Release();
        m_Operation = nullptr;
    }
}

void DownloadHandlerAssetBundle::ReleaseOperation()
{
    if (m_Operation == nullptr)
        return;
    m_Operation->Cancel();
    m_Operation->Release();
    m_Operation = nullptr;
}

int32_t DownloadHandlerAssetBundle::OnStart()
{
    DownloadHandler::OnStart();
    if (m_Operation != nullptr && m_Operation->TryLoadFromCache())
    {
        m_State = kBundleHandlerReady;
        return 1;
    }
    m_State = kBundleHandlerDownloading;
    return 0;
}

uint32_t DownloadHandlerAssetBundle::OnReceiveData(const void* bytes, uint32_t length)
{
    if (m_Operation == nullptr || m_Bundle != nullptr)
    {
        ReleaseOperation();
        return 0;
    }
    switch (m_State)
    {
        case kBundleHandlerDownloading:
            if (m_Operation->FeedData(bytes, length))
            {
                m_Received += length;
                return length;
            }
            LogNoStackTrace("Error while downloading Asset Bundle: %s", m_Operation->GetErrorMessage());
            m_State = kBundleHandlerFailed;
            return 0;
        case kBundleHandlerFailed:
            ReleaseOperation();
            return 0;
        default:
            return length;
    }
}

void DownloadHandlerAssetBundle::OnCompleteContent()
{
    if (m_Operation == nullptr || m_Bundle != nullptr)
    {
        ReleaseOperation();
        return;
    }
    if (m_State == kBundleHandlerDownloading)
    {
        if (m_Received == 0)
        {
            m_State = kBundleHandlerFailed;
            LOG_WITH_MODE(LogMode::kError | LogMode::kNoStackTrace, 0,
                          "Asset Bundle download is complete, but no data have been received");
        }
        else if (m_Operation->FinishStream())
            m_State = kBundleHandlerReady;
        else
        {
            LogNoStackTrace("Error while downloading Asset Bundle: %s", m_Operation->GetErrorMessage());
            m_State = kBundleHandlerFailed;
        }
    }
    if (m_State == kBundleHandlerFailed)
        ReleaseOperation();
}

uint64_t DownloadHandlerAssetBundle::GetDataLength()
{
    return m_Operation != nullptr ? m_Operation->GetBytesProcessed() : 0;
}

float DownloadHandlerAssetBundle::GetProgress()
{
    if (m_State == kBundleHandlerFailed)
        return 1.0f;
    return m_Operation != nullptr ? m_Operation->GetProgress() : 0.0f;
}

void DownloadHandlerAssetBundle::OnAbort()
{
    if (m_State != kBundleHandlerFailed && m_State != kBundleHandlerTaken)
        m_State = kBundleHandlerFailed;
}

bool DownloadHandlerAssetBundle::IsDone()
{
    if (m_State == kBundleHandlerFailed || m_State == kBundleHandlerReady || m_State == kBundleHandlerTaken)
        return true;
    return m_Operation != nullptr && m_Operation->IsDone();
}

int32_t DownloadHandlerAssetBundle::GetErrorCode()
{
    return m_State == kBundleHandlerFailed && m_Received == 0 ? 19 : 0;
}

AssetBundle* DownloadHandlerAssetBundle::TakeBundle()
{
    if (m_State != kBundleHandlerReady || m_Operation == nullptr)
        return m_Bundle;
    m_Operation->Complete();
    Object* object = ResolveInstanceId(m_Operation->GetBundleInstanceId(), false);
    m_Bundle = object != nullptr && object->Is<AssetBundle>() ? static_cast<AssetBundle*>(object) : nullptr;
    if (m_Operation->GetStatus() != kAssetBundleLoadNone || m_Bundle == nullptr)
    {
        m_State = kBundleHandlerFailed;
        LogNoStackTrace("Error while getting Asset Bundle: %s", m_Operation->GetErrorMessage());
    }
    else
        m_State = kBundleHandlerTaken;
    return m_Bundle;
}

// --- internal calls -----------------------------------------------------------------------------

intptr_t DownloadHandlerAssetBundle_CreateCached_Injected(ScriptingObjectPtr wrapper, ScriptingStringPtr url,
                                                          ScriptingStringPtr name, const Hash128* hash, uint32_t crc)
{
    bindings::StringMarshaller urlText(url);
    bindings::StringMarshaller nameText(name);
    DownloadHandlerAssetBundle* handler =
        DownloadHandlerAssetBundle::Create(urlText.Get().c_str(), nameText.Get().c_str(), *hash, crc, wrapper);
    return reinterpret_cast<intptr_t>(static_cast<DownloadHandler*>(handler));
}

ScriptingObjectPtr DownloadHandlerAssetBundle_get_assetBundle(ScriptingObjectPtr self)
{
    DownloadHandler* base = static_cast<DownloadHandler*>(bindings::RequireHandle(self));
    AssetBundle* bundle = static_cast<DownloadHandlerAssetBundle*>(base)->TakeBundle();
    return bundle != nullptr ? ScriptingWrapperForObject(bundle) : nullptr;
}

void RegisterWebRequestAssetBundleBindings()
{
    static const InternalCallEntry kCalls[] = {BRUME_DOWNLOAD_HANDLER_ASSET_BUNDLE_BINDINGS(BRUME_BINDING_ENTRY)};
    for (const InternalCallEntry& entry : kCalls)
        ScriptingRegisterInternalCall(entry.name, entry.function);
}

namespace
{
void InitializeModule(void*)
{
    RegisterWebRequestAssetBundleBindings();
}

void RegisterModule(GlobalCallbackLists& lists)
{
    lists.moduleInitialize.Register(&InitializeModule);
}

ModuleRegistration s_ModuleRegistration(&RegisterModule);
} // namespace
