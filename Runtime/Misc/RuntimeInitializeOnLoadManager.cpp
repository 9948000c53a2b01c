#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include <type_traits>

#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "serialize/TransferKinds.h"

namespace
{
// Load modes whose scene runs the marked methods: the first scene and 4.
bool RunsMethods(int loadMode)
{
    return loadMode == 2 || loadMode == 4;
}

void OnSceneObjectsLoaded(int sceneHandle, const void* loadedObjects, int loadMode)
{
    RuntimeInitializeOnSceneObjectsLoaded(sceneHandle, loadedObjects, loadMode);
}

void InitializeRuntimeInitializeOnLoadManagerClass()
{
    FixedCallbackList<int, const void*, int>& loaded = GetGlobalCallbacks().sceneIntegrated;
    if (!loaded.Contains(&OnSceneObjectsLoaded))
        loaded.Register(&OnSceneObjectsLoaded);
}

void CleanupRuntimeInitializeOnLoadManagerClass()
{
    GetGlobalCallbacks().sceneIntegrated.Unregister(&OnSceneObjectsLoaded);
}

template<class T>
const T* At(const dynamic_array<T>& array, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < array.size() ? &array[index] : nullptr;
}
} // namespace

BRUME_IMPLEMENT_OBJECT_CLASS(RuntimeInitializeOnLoadManager, &GlobalGameManager::s_TypeRecord,
                             "RuntimeInitializeOnLoadManager", "", 300, false,
                             InitializeRuntimeInitializeOnLoadManagerClass, nullptr,
                             CleanupRuntimeInitializeOnLoadManagerClass)

template<class TransferFunction>
void RuntimeInitializeClassInfo::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_AssemblyNameIndex);
    TRANSFER(m_NamespaceIndex);
    TRANSFER(m_ClassName);
    TRANSFER(m_NumOfMethods);
    TRANSFER(m_MethodIndex);
    TRANSFER(m_IsBrumeClass);
    transfer.Align();
}

template<class TransferFunction>
void RuntimeInitializeMethodInfo::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_ClassIndex);
    TRANSFER(m_MethodName);
    TRANSFER(m_OrderNumber);
}

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_AssemblyNames(label)
    , m_NamespaceNames(label)
    , m_ClassInfos(label)
    , m_ClassMethodInfos(label)
    , m_BeforeBrumeMethodExecutionOrders(label)
    , m_AfterBrumeMethodExecutionOrders(label)
    , m_BeforeMethodExecutionOrders(label)
    , m_AfterMethodExecutionOrders(label)
{
}

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
        return;
    else
    {
        TRANSFER(m_AssemblyNames);
        TRANSFER(m_NamespaceNames);
        TRANSFER(m_ClassInfos);
        TRANSFER(m_ClassMethodInfos);
        TRANSFER(m_BeforeBrumeMethodExecutionOrders);
        TRANSFER(m_AfterBrumeMethodExecutionOrders);
        TRANSFER(m_BeforeMethodExecutionOrders);
        TRANSFER(m_AfterMethodExecutionOrders);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(RuntimeInitializeOnLoadManager)

void RuntimeInitializeOnLoadManager::ExecuteMethods(bool before)
{
    // Copies: a method may change the manager while its list runs.
    dynamic_array<int32_t> engine(before ? m_BeforeBrumeMethodExecutionOrders : m_AfterBrumeMethodExecutionOrders,
                                  kMemTempAlloc);
    ExecuteList(engine);
    dynamic_array<int32_t> game(before ? m_BeforeMethodExecutionOrders : m_AfterMethodExecutionOrders, kMemTempAlloc);
    ExecuteList(game);
}

void RuntimeInitializeOnLoadManager::ExecuteList(const dynamic_array<int32_t>& order)
{
    for (int32_t index : order)
    {
        // Indices come from the file: one outside its table is a missing class.
        const RuntimeInitializeMethodInfo* method = At(m_ClassMethodInfos, index);
        const RuntimeInitializeClassInfo* klass = method != nullptr ? At(m_ClassInfos, method->m_ClassIndex) : nullptr;
        const core::string* assembly = klass != nullptr ? At(m_AssemblyNames, klass->m_AssemblyNameIndex) : nullptr;
        const core::string* nameSpace = klass != nullptr ? At(m_NamespaceNames, klass->m_NamespaceIndex) : nullptr;
        if (assembly == nullptr || nameSpace == nullptr)
            continue;
        ScriptingClassPtr scriptClass =
            ScriptingManagerFindClassInAssembly(assembly->c_str(), nameSpace->c_str(), klass->m_ClassName.c_str());
        if (scriptClass == nullptr)
            continue;
        ScriptingMethodPtr scriptMethod =
            ScriptingFindMethod(scriptClass, method->m_MethodName.c_str(), -1, 0, nullptr);
        if (scriptMethod == nullptr)
            continue;
        ScriptingInvocation invocation;
        invocation.InitWithMethod(scriptMethod);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    GameManager* manager = GameManagerTable::GetByIndex(kRuntimeInitializeOnLoadManagerSlot);
    return manager != nullptr && manager->Is<RuntimeInitializeOnLoadManager>()
               ? static_cast<RuntimeInitializeOnLoadManager*>(manager)
               : nullptr;
}

void RuntimeInitializeOnSceneObjectsLoaded(int /*sceneHandle*/, const void* /*loadedObjects*/, int loadMode)
{
    if (!RunsMethods(loadMode))
        return;
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        manager->ExecuteMethods(true);
}

void RuntimeInitializeAfterSceneLoad(int loadMode)
{
    if (!RunsMethods(loadMode))
        return;
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        manager->ExecuteMethods(false);
}
