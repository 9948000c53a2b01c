#include <atomic>

#include "Modules/BrumeWebRequest/Public/BrumeWebRequest.h"
#include "Modules/BrumeWebRequest/Public/WebRequestBindings.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Utilities/GlobalCallbackLists.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
std::atomic<BrumeWebRequestManager*> g_Manager{nullptr};
Mutex g_ManagerCreation;

void CreateManager(void*)
{
    GetBrumeWebRequestManager();
}

void DestroyManager(void*)
{
    if (BrumeWebRequestManager* manager = g_Manager.exchange(nullptr, std::memory_order_acq_rel))
        BRUME_DELETE(manager, kMemWebRequest);
}

RuntimeInitCallbacks::StaticRegistration s_ManagerLifetime(CreateManager, DestroyManager, 0);

void UpdateManager()
{
    if (BrumeWebRequestManager* manager = GetBrumeWebRequestManagerPtr())
        manager->Update();
}

void InitializeModule(void*)
{
    GetBrumeWebRequestManager().Initialize();
    RegisterWebRequestBindings();
    GetPlayerLoopCallbacks().systems[kEarlyUpdate_BrumeWebRequestUpdate] = &UpdateManager;
}

void CleanupModule(void*)
{
    if (BrumeWebRequestManager* manager = GetBrumeWebRequestManagerPtr())
        manager->Shutdown();
}

void ModuleHook(void*)
{
}

const char kModuleDescriptor[] = "BrumeWebRequest";

void RegisterModule(GlobalCallbackLists& lists)
{
    lists.moduleRecords.push_back(kModuleDescriptor);
    lists.moduleRegistered.Register(&ModuleHook);
    lists.moduleInitialize.Register(&InitializeModule);
    lists.moduleCleanup.Register(&CleanupModule);
}

ModuleRegistration s_ModuleRegistration(&RegisterModule);
} // namespace

BrumeWebRequestManager* GetBrumeWebRequestManagerPtr()
{
    return g_Manager.load(std::memory_order_acquire);
}

BrumeWebRequestManager& GetBrumeWebRequestManager()
{
    BrumeWebRequestManager* manager = g_Manager.load(std::memory_order_acquire);
    if (manager == nullptr)
    {
        Mutex::AutoLock lock(g_ManagerCreation);
        manager = g_Manager.load(std::memory_order_acquire);
        if (manager == nullptr)
        {
            manager = BRUME_NEW_ALIGNED(BrumeWebRequestManager, kMemWebRequest, 16)();
            g_Manager.store(manager, std::memory_order_release);
        }
    }
    return *manager;
}

BrumeWebRequestManager::BrumeWebRequestManager() = default;

BrumeWebRequestManager::~BrumeWebRequestManager() = default;

void BrumeWebRequestManager::Initialize()
{
    m_Initialized = true;
}

void BrumeWebRequestManager::Shutdown()
{
    if (!m_Initialized)
        return;
    // The list holds plain pointers: a request whose last reference is
    // going away on a worker is skipped, the others are held while aborted.
    dynamic_array<BrumeWebRequest*> running(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_RequestMutex);
        for (BrumeWebRequest* request : m_Requests)
            if (request->IsExecuting() && request->TryRetain())
                running.push_back(request);
    }
    for (BrumeWebRequest* request : running)
    {
        request->Abort();
        request->Release();
    }
    m_Initialized = false;
}

void BrumeWebRequestManager::RegisterRequest(BrumeWebRequest* request)
{
    if (!m_Initialized)
    {
        LOG_ERROR("Cannot create web request without initializing the system");
        return;
    }
    Mutex::AutoLock lock(m_RequestMutex);
    m_Requests.push_back(request);
}

void BrumeWebRequestManager::UnregisterRequest(BrumeWebRequest* request)
{
    Mutex::AutoLock lock(m_RequestMutex);
    for (size_t i = 0; i < m_Requests.size(); ++i)
        if (m_Requests[i] == request)
        {
            m_Requests.erase_swap_back(m_Requests.begin() + i);
            return;
        }
}

size_t BrumeWebRequestManager::GetRequestCount()
{
    Mutex::AutoLock lock(m_RequestMutex);
    return m_Requests.size();
}

void BrumeWebRequestManager::AddPollable(Pollable* pollable)
{
    Mutex::AutoLock lock(m_PollMutex);
    m_Polled.push_back(pollable);
}

void BrumeWebRequestManager::Update()
{
    Mutex::AutoLock lock(m_PollMutex);
    for (size_t i = 0; i < m_Polled.size();)
    {
        if (m_Polled[i]->IsFinished())
            m_Polled.erase_swap_back(m_Polled.begin() + i);
        else
            ++i;
    }
}
