#include "Runtime/Scripting/ScriptingClassLookup.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

ScriptingClassPtr ScriptingFindClassInAssembly(const char* assembly, const char* nameSpace, const char* name)
{
    if (std::strcmp(assembly, "mscorlib.dll") == 0)
        return sys::RuntimeClassFromName(sys::RuntimeGetCorlib(), nameSpace, name);
    return ScriptingManagerFindClassInAssembly(assembly, nameSpace, name);
}

ScriptingClassPtr ScriptingFindClass(const char* assembly, const char* nameSpace, const char* name)
{
    if (std::strchr(name, '/') == nullptr)
        return ScriptingFindClassInAssembly(assembly, nameSpace, name);
    std::string path(name);
    size_t start = 0;
    size_t slash = path.find('/');
    ScriptingClassPtr klass = ScriptingFindClassInAssembly(assembly, nameSpace, path.substr(0, slash).c_str());
    while (klass != nullptr && slash != std::string::npos)
    {
        start = slash + 1;
        slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        ScriptingClassPtr found = nullptr;
        for (sys::ScriptClass* nested : klass->nested)
            if (part == nested->name)
            {
                found = nested;
                break;
            }
        klass = found;
    }
    return klass;
}

ScriptingClassPtr ScriptingFindClassOrLogError(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = ScriptingFindClass(assembly, nameSpace, name);
    if (klass == nullptr)
        LOG_ERROR("Unable to find type [%s]%s.%s", assembly, nameSpace, name);
    return klass;
}

ScriptingMethodPtr ScriptingFindMethodByName(const char* assembly, const char* nameSpace, const char* className,
                                             const char* methodName)
{
    ScriptingClassPtr klass = ScriptingFindClass(assembly, nameSpace, className);
    return klass != nullptr ? ScriptingClassGetMethod(klass, methodName) : nullptr;
}

ScriptingMethodPtr ScriptingFindMethodByNameOrLogError(const char* assembly, const char* nameSpace,
                                                       const char* className, const char* methodName)
{
    ScriptingMethodPtr method = ScriptingFindMethodByName(assembly, nameSpace, className, methodName);
    if (method == nullptr)
        LOG_ERROR("Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace, className);
    return method;
}

ScriptingMethodPtr ScriptingLookupMethod(const char* assembly, const char* nameSpace, const char* className,
                                         const char* methodName)
{
    ScriptingClassPtr klass = ScriptingFindClassInAssembly(assembly, nameSpace, className);
    return klass != nullptr ? ScriptingClassGetMethod(klass, methodName) : nullptr;
}

ScriptingClassPtr ScriptingFindCorlibClass(const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = sys::RuntimeClassFromName(sys::RuntimeGetCorlib(), nameSpace, name);
    if (klass == nullptr)
        LOG_ERROR("Unable to find corlib type %s.%s", nameSpace, name);
    return klass;
}

ScriptingMethodPtr ScriptingFindCorlibMethod(const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingClassPtr klass = sys::RuntimeClassFromName(sys::RuntimeGetCorlib(), nameSpace, className);
    ScriptingMethodPtr method = klass != nullptr ? ScriptingClassGetMethod(klass, methodName) : nullptr;
    if (method == nullptr)
        LOG_ERROR("Unable to find method %s in corlib %s.%s", methodName, nameSpace, className);
    return method;
}

ScriptingMethodPtr ScriptingClassGetMethod(ScriptingClassPtr klass, const char* name)
{
    return ScriptingFindMethodByCount(klass, name, -1);
}

ScriptingMethodPtr ScriptingFindMethodByCount(ScriptingClassPtr klass, const char* name, int32_t parameterCount)
{
    return ScriptingFindMethod(klass, name, parameterCount, 0, nullptr);
}

ScriptingMethodPtr ScriptingFindMethod(ScriptingClassPtr klass, const char* name, int32_t parameterCount,
                                       uint32_t flags, ScriptingTypePtr const* types, bool* isInstance)
{
    for (; klass != nullptr; klass = klass->parent, types = nullptr)
    {
        for (sys::ScriptMethod* method : klass->methods)
        {
            if (std::strcmp(method->name, name) != 0)
                continue;
            if (parameterCount != -1 && method->ParameterCount() != parameterCount)
                continue;
            if (types != nullptr && parameterCount > 0)
            {
                bool same = true;
                for (int32_t i = 0; i < parameterCount && same; ++i)
                    same = method->parameters[i] == types[i];
                if (!same)
                    continue;
            }
            if (method->flags & sys::kMethodGenericDefinition)
                continue;
            if ((flags & (kFindInstanceOnly | kFindStaticOnly | kFindNoParameters)) == 0)
                return method;
            const bool instance = !method->IsStatic();
            if (isInstance != nullptr)
                *isInstance = instance;
            if ((flags & kFindInstanceOnly) && !instance)
                continue;
            if ((flags & kFindStaticOnly) && instance)
                continue;
            if ((flags & kFindNoParameters) && method->ParameterCount() != 0)
                continue;
            return method;
        }
        if (flags & kFindNoBaseClasses)
            return nullptr;
    }
    return nullptr;
}

ScriptingMethodPtr ScriptingFindMethodWithFlags(ScriptingClassPtr klass, const char* name, uint32_t flags,
                                                bool* isInstance)
{
    return ScriptingFindMethod(klass, name, -1, flags, nullptr, isInstance);
}

ScriptingMethodPtr ScriptingFindMethodUpTo(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    for (; klass != nullptr && klass != stopClass; klass = klass->parent)
        if (ScriptingMethodPtr method = ScriptingFindMethod(klass, name, -1, kFindNoBaseClasses, nullptr))
            return method;
    return nullptr;
}

ScriptingClassPtr ScriptingFirstNonGenericClass(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    while (klass != nullptr && klass != stopClass && (klass->kind & sys::kKindGenericDefinition) != 0)
        klass = klass->parent;
    return klass;
}

// --- common classes ---------------------------------------------------------------------

CommonScriptingClasses& GetCommonScriptingClasses()
{
    static CommonScriptingClasses table{};
    return table;
}

void CommonScriptingClasses::Build()
{
    GetScriptingClassesRebuildLists().rebuild.Invoke();
    ScriptingClassPtr object = GetCoreScriptingClasses().Object;
    coreModuleImage = object != nullptr ? object->image : nullptr;
    iEnumerator = ScriptingFindCorlibClass("System.Collections", "IEnumerator");
    systemObject = ScriptingFindCorlibClass("System", "Object");
    systemType = ScriptingFindCorlibClass("System", "Type");
    valueType = ScriptingFindCorlibClass("System", "ValueType");
    attribute = ScriptingFindCorlibClass("System", "Attribute");
    string = ScriptingFindCorlibClass("System", "String");
    int32 = ScriptingFindCorlibClass("System", "Int32");
    floatSingle = ScriptingFindCorlibClass("System", "Single");
    floatDouble = ScriptingFindCorlibClass("System", "Double");
    sByte = ScriptingFindCorlibClass("System", "SByte");
    byte = ScriptingFindCorlibClass("System", "Byte");
    charClass = ScriptingFindCorlibClass("System", "Char");
    intPtr = ScriptingFindCorlibClass("System", "IntPtr");
    uInt16 = ScriptingFindCorlibClass("System", "UInt16");
    uInt32 = ScriptingFindCorlibClass("System", "UInt32");
    uInt64 = ScriptingFindCorlibClass("System", "UInt64");
    int16 = ScriptingFindCorlibClass("System", "Int16");
    int64 = ScriptingFindCorlibClass("System", "Int64");
    uInt64 = ScriptingFindCorlibClass("System", "UInt64");
    boolean = ScriptingFindCorlibClass("System", "Boolean");
    multicastDelegate = ScriptingFindCorlibClass("System", "MulticastDelegate");
    attributeUsageAttribute = ScriptingFindCorlibClass("System", "AttributeUsageAttribute");
    hashtable = ScriptingFindCorlibClass("System.Collections", "Hashtable");
    arrayList = ScriptingFindCorlibClass("System.Collections", "ArrayList");
    iList = ScriptingFindCorlibClass("System.Collections", "IList");
    iDictionary = ScriptingFindCorlibClass("System.Collections", "IDictionary");
    dateTime = ScriptingFindCorlibClass("System", "DateTime");
    fixedBufferAttribute = ScriptingFindCorlibClass("System.Runtime.CompilerServices", "FixedBufferAttribute");
    iEnumeratorMoveNext = ScriptingFindCorlibMethod("System.Collections", "IEnumerator", "MoveNext");
    iEnumeratorCurrent = ScriptingFindCorlibMethod("System.Collections", "IEnumerator", "get_Current");
    iDisposableDispose = ScriptingFindCorlibMethod("System", "IDisposable", "Dispose");
    enumClass = ScriptingFindCorlibClass("System", "Enum");
    floatSingleArray = floatSingle != nullptr ? sys::RuntimeArrayClassGet(floatSingle, 1) : nullptr;
    if (ScriptingClassProxyRegistry* registry = GetScriptingClassProxyRegistry())
        registry->ResolveAll();
}

void CommonScriptingClasses::Clear()
{
    if (ScriptingClassProxyRegistry* registry = GetScriptingClassProxyRegistry())
        registry->ClearAll();
    GetScriptingClassesRebuildLists().clear.Invoke();
    *this = CommonScriptingClasses{};
}

// --- proxy registry and rebuild lists --------------------------------------------------------

namespace
{
ScriptingClassProxyRegistry* g_ProxyRegistry = nullptr;

void CreateProxyRegistry(void*)
{
    if (g_ProxyRegistry == nullptr)
        g_ProxyRegistry = new ScriptingClassProxyRegistry();
}
void DestroyProxyRegistry(void*)
{
    delete g_ProxyRegistry;
    g_ProxyRegistry = nullptr;
}
RuntimeInitCallbacks::StaticRegistration g_ProxyRegistryNode(&CreateProxyRegistry, &DestroyProxyRegistry, -1);
} // namespace

ScriptingClassProxyRegistry* GetScriptingClassProxyRegistry()
{
    return g_ProxyRegistry;
}

void ScriptingClassProxyRegistry::Add(const char* name, Callback resolve, Callback clear)
{
    if (m_Count == m_Capacity)
    {
        const uint32_t capacity = m_Capacity == 0 ? 128 : m_Capacity * 2;
        void* grown = std::realloc(m_Entries, sizeof(Entry) * capacity);
        if (grown == nullptr)
            return;
        m_Entries = static_cast<Entry*>(grown);
        m_Capacity = capacity;
    }
    m_Entries[m_Count++] = Entry{name, resolve, clear};
}

void ScriptingClassProxyRegistry::ResolveAll() const
{
    for (uint32_t i = 0; i < m_Count; ++i)
        m_Entries[i].resolve();
}

void ScriptingClassProxyRegistry::ClearAll() const
{
    for (uint32_t i = 0; i < m_Count; ++i)
        m_Entries[i].clear();
}

ScriptingClassProxyRegistry::~ScriptingClassProxyRegistry()
{
    std::free(m_Entries);
}

ScriptingClassesRebuildLists& GetScriptingClassesRebuildLists()
{
    static ScriptingClassesRebuildLists lists;
    return lists;
}

void ScriptingRegisterClassesRebuild(void (*rebuild)(), void (*clear)())
{
    ScriptingClassesRebuildLists& lists = GetScriptingClassesRebuildLists();
    if (!lists.rebuild.Contains(rebuild))
        lists.rebuild.Register(rebuild);
    if (!lists.clear.Contains(clear))
        lists.clear.Register(clear);
}
