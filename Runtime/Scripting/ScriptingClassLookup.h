#pragma once
// Finding scripting classes and methods by assembly, namespace and name
// ("Outer/Inner" for nested classes), the common core class-library classes,
// the class-proxy registry and the rebuild lists of the per-module tables.
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/FixedCallbackList.h"

ScriptingClassPtr ScriptingFindClass(const char* assembly, const char* nameSpace, const char* name);
// Logs "Unable to find type [%s]%s.%s".
ScriptingClassPtr ScriptingFindClassOrLogError(const char* assembly, const char* nameSpace, const char* name);
ScriptingMethodPtr ScriptingFindMethodByName(const char* assembly, const char* nameSpace, const char* className,
                                             const char* methodName);
// Logs "Unable to find method %s in [%s]%s.%s".
ScriptingMethodPtr ScriptingFindMethodByNameOrLogError(const char* assembly, const char* nameSpace,
                                                       const char* className, const char* methodName);
// No nested names.
ScriptingMethodPtr ScriptingLookupMethod(const char* assembly, const char* nameSpace, const char* className,
                                         const char* methodName);
ScriptingClassPtr ScriptingFindCorlibClass(const char* nameSpace, const char* name);
ScriptingMethodPtr ScriptingFindCorlibMethod(const char* nameSpace, const char* className, const char* methodName);
// "mscorlib.dll" is the class library; other names go to the script manager.
ScriptingClassPtr ScriptingFindClassInAssembly(const char* assembly, const char* nameSpace, const char* name);
// Answered by the script manager (Runtime/Mono); null without one.
ScriptingClassPtr ScriptingManagerFindClassInAssembly(const char* assembly, const char* nameSpace, const char* name);

// First method of that name, any parameter count, bases included.
ScriptingMethodPtr ScriptingClassGetMethod(ScriptingClassPtr klass, const char* name);
ScriptingMethodPtr ScriptingFindMethodByCount(ScriptingClassPtr klass, const char* name, int32_t parameterCount);

enum ScriptingFindMethodFlags : uint32_t
{
    kFindInstanceOnly = 1,
    kFindStaticOnly = 2,
    kFindNoParameters = 4,
    kFindNoBaseClasses = 8,
};
// parameterCount -1: any. `types` (parameterCount entries) must match
// position by position when given.
ScriptingMethodPtr ScriptingFindMethod(ScriptingClassPtr klass, const char* name, int32_t parameterCount,
                                       uint32_t flags, ScriptingTypePtr const* types, bool* isInstance = nullptr);
ScriptingMethodPtr ScriptingFindMethodWithFlags(ScriptingClassPtr klass, const char* name, uint32_t flags,
                                                bool* isInstance = nullptr);
ScriptingMethodPtr ScriptingFindMethodUpTo(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
ScriptingClassPtr ScriptingFirstNonGenericClass(ScriptingClassPtr klass, ScriptingClassPtr stopClass);

// The 33 common class-library handles in their slot order.
struct CommonScriptingClasses
{
    ScriptingImagePtr coreModuleImage;           // 0
    ScriptingClassPtr enumClass;                 // 1
    ScriptingClassPtr iEnumerator;               // 2
    ScriptingClassPtr systemObject;              // 3
    ScriptingClassPtr systemType;                // 4
    ScriptingClassPtr valueType;                 // 5
    ScriptingClassPtr attribute;                 // 6
    ScriptingClassPtr fixedBufferAttribute;      // 7
    ScriptingClassPtr intPtr;                    // 8
    ScriptingClassPtr uInt16;                    // 9
    ScriptingClassPtr uInt32;                    // 10
    ScriptingClassPtr uInt64;                    // 11
    ScriptingClassPtr int16;                     // 12
    ScriptingClassPtr int32;                     // 13
    ScriptingClassPtr int64;                     // 14
    ScriptingClassPtr boolean;                   // 15
    ScriptingClassPtr multicastDelegate;         // 16
    ScriptingClassPtr attributeUsageAttribute;   // 17
    ScriptingClassPtr hashtable;                 // 18
    ScriptingClassPtr arrayList;                 // 19
    ScriptingClassPtr dateTime;                  // 20
    ScriptingClassPtr iDictionary;               // 21
    ScriptingClassPtr iList;                     // 22
    ScriptingClassPtr sByte;                     // 23
    ScriptingClassPtr byte;                      // 24
    ScriptingClassPtr charClass;                 // 25
    ScriptingClassPtr string;                    // 26
    ScriptingClassPtr floatSingle;               // 27
    ScriptingClassPtr floatSingleArray;          // 28
    ScriptingClassPtr floatDouble;               // 29
    ScriptingMethodPtr iEnumeratorMoveNext;      // 30
    ScriptingMethodPtr iEnumeratorCurrent;       // 31
    ScriptingMethodPtr iDisposableDispose;       // 32

    // Rebuilds the module tables, finds the classes, resolves the proxies.
    void Build();
    // Clears the proxies and the module tables, then zeroes the table.
    void Clear();
};
CommonScriptingClasses& GetCommonScriptingClasses();

class ScriptingClassProxyRegistry
{
public:
    typedef void (*Callback)();
    struct Entry
    {
        const char* name;
        Callback resolve;
        Callback clear;
    };
    void Add(const char* name, Callback resolve, Callback clear);
    void ResolveAll() const;
    void ClearAll() const;
    uint32_t Count() const { return m_Count; }
    const Entry& At(uint32_t index) const { return m_Entries[index]; }
    ~ScriptingClassProxyRegistry();

private:
    Entry* m_Entries = nullptr;
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 0;
};
// Null before the start-up callbacks and after clean-up.
ScriptingClassProxyRegistry* GetScriptingClassProxyRegistry();

struct ScriptingClassesRebuildLists
{
    FixedCallbackList<> rebuild;
    FixedCallbackList<> clear;
};
ScriptingClassesRebuildLists& GetScriptingClassesRebuildLists();
void ScriptingRegisterClassesRebuild(void (*rebuild)(), void (*clear)());
