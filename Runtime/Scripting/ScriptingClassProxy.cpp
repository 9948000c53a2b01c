#include "Runtime/Scripting/ScriptingClassProxy.h"

#include <cstring>
#include <utility>

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingClassProxyList.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
struct ProxyName
{
    const char* module;
    const char* nameSpace;
    const char* className;
};
constexpr ProxyName kProxyNames[] = {
#define BRUME_PROXY(module, ns, name) {#module, ns, name},
    BRUME_SCRIPTING_PROXY_LIST
#undef BRUME_PROXY
};
constexpr size_t kProxyCount = sizeof(kProxyNames) / sizeof(kProxyNames[0]);

ScriptingClassProxy* MakeProxies()
{
    ScriptingClassProxy* proxies = new ScriptingClassProxy[kProxyCount];
    for (size_t i = 0; i < kProxyCount; ++i)
    {
        ScriptingClassProxy& p = proxies[i];
        p.module = kProxyNames[i].module;
        p.nameSpace = kProxyNames[i].nameSpace;
        p.className = kProxyNames[i].className;
        p.assembly = std::string("BrumeEngine.") + p.module + "Module.dll";
        p.registryName = "::Scripting::";
        for (const char* c = p.nameSpace; *c != '\0'; ++c)
            p.registryName += *c == '.' ? std::string("::") : std::string(1, *c);
        p.registryName += std::string("::") + p.className + "Proxy";
        p.hasCachedPtrEntry = std::strcmp(p.nameSpace, "BrumeEngine") == 0 && std::strcmp(p.className, "Object") == 0;
    }
    return proxies;
}

ScriptingClassProxy* Proxies()
{
    static ScriptingClassProxy* proxies = MakeProxies(); // lives for the process
    return proxies;
}

// The registry takes plain functions: one pair per proxy.
template <size_t I>
void ResolveProxy()
{
    Proxies()[I].Resolve();
}
template <size_t I>
void ClearProxy()
{
    Proxies()[I].Clear();
}
typedef void (*ProxyCallback)();
template <size_t... I>
constexpr std::pair<ProxyCallback, ProxyCallback> CallbackAt(size_t index, std::index_sequence<I...>)
{
    constexpr ProxyCallback resolves[] = {&ResolveProxy<I>...};
    constexpr ProxyCallback clears[] = {&ClearProxy<I>...};
    return {resolves[index], clears[index]};
}

void RegisterProxy(void* user)
{
    const size_t index = reinterpret_cast<uintptr_t>(user);
    if (ScriptingClassProxyRegistry* registry = GetScriptingClassProxyRegistry())
    {
        const auto callbacks = CallbackAt(index, std::make_index_sequence<kProxyCount>());
        registry->Add(Proxies()[index].registryName.c_str(), callbacks.first, callbacks.second);
    }
}

// One start-up node of order 0 per proxy, unlinked at exit.
struct ProxyNodes
{
    RuntimeInitCallbacks::Node nodes[kProxyCount];
    ProxyNodes()
    {
        for (size_t i = 0; i < kProxyCount; ++i)
        {
            nodes[i] = RuntimeInitCallbacks::Node{};
            RuntimeInitCallbacks::Register(&nodes[i], &RegisterProxy, nullptr, 0, reinterpret_cast<void*>(i));
        }
    }
    ~ProxyNodes()
    {
        for (size_t i = 0; i < kProxyCount; ++i)
            RuntimeInitCallbacks::Unregister(&nodes[i]);
    }
};
ProxyNodes g_ProxyNodes;
} // namespace

void ScriptingClassProxy::Resolve()
{
    holder.Release(); // a start without cleanup before it must not leak the old array
    klass = ScriptingFindClass(assembly.c_str(), nameSpace, className);
    if (klass == nullptr)
        return;
    holder.AcquireStrong(ScriptingNewArray(klass, 8, 0));
    if (hasCachedPtrEntry)
    {
        cachedPtrField = ScriptingClassGetField(klass, "m_CachedPtr");
        if (cachedPtrField != nullptr)
            cachedPtrOffset = ScriptingFieldGetOffset(cachedPtrField);
    }
}

void ScriptingClassProxy::Clear()
{
    klass = nullptr;
    holder.Release();
    cachedPtrField = nullptr;
    cachedPtrOffset = -1;
}

ScriptingClassProxy* GetScriptingClassProxies(size_t* count)
{
    *count = kProxyCount;
    return Proxies();
}

ScriptingClassProxy* FindScriptingClassProxy(const char* registryName)
{
    for (size_t i = 0; i < kProxyCount; ++i)
        if (Proxies()[i].registryName == registryName)
            return &Proxies()[i];
    return nullptr;
}
