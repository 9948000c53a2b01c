#pragma once
// Static script methods marked to run when the game starts, before or after
// the first scene loads (manager slot 16). The build stores name tables and
// four lists in execution order; the player looks each method up and
// invokes it, engine-assembly lists before game lists.
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"

struct RuntimeInitializeClassInfo
{
    static const char* GetTypeString() { return "ClassInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t m_AssemblyNameIndex = 0;
    int32_t m_NamespaceIndex = 0;
    core::string m_ClassName;
    int32_t m_NumOfMethods = 0;
    int32_t m_MethodIndex = 0;
    bool m_IsBrumeClass = false;
};

struct RuntimeInitializeMethodInfo
{
    static const char* GetTypeString() { return "ClassMethodInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t m_ClassIndex = 0;
    core::string m_MethodName;
    int32_t m_OrderNumber = 0;
};

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
public:
    explicit RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode);

    // The two "before" lists or the two "after" lists. Missing classes and
    // methods, and indices outside their tables, are skipped; a method that
    // throws is logged and the rest still run.
    void ExecuteMethods(bool before);

    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<core::string> m_NamespaceNames;
    dynamic_array<RuntimeInitializeClassInfo> m_ClassInfos;
    dynamic_array<RuntimeInitializeMethodInfo> m_ClassMethodInfos;
    dynamic_array<int32_t> m_BeforeBrumeMethodExecutionOrders;
    dynamic_array<int32_t> m_AfterBrumeMethodExecutionOrders;
    dynamic_array<int32_t> m_BeforeMethodExecutionOrders;
    dynamic_array<int32_t> m_AfterMethodExecutionOrders;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    void ExecuteList(const dynamic_array<int32_t>& order);
};

// Null before the global managers are loaded.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();

// Scene loads call this once a loaded scene's objects are in memory (before
// they wake): load modes 2 (the first scene) and 4 run the "before" lists.
void RuntimeInitializeOnSceneObjectsLoaded(int sceneHandle, const void* loadedObjects, int loadMode);
// The load's last integration step calls this for modes 2 and 4.
void RuntimeInitializeAfterSceneLoad(int loadMode);
