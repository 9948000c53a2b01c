#pragma once
// Class proxies: one named record per scripting class that the engine's
// bindings work with. Each is resolved at every script manager start (its
// class looked up silently, an empty array of it held by a strong handle) and
// cleared at its cleanup. All of them register at engine start-up, whether
// or not their module is ever used.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Scripting/ScriptingGCHandle.h"

struct ScriptingClassProxy
{
    const char* module;
    const char* nameSpace;
    const char* className;
    std::string assembly;     // "BrumeEngine.<module>Module.dll"
    std::string registryName; // "::Scripting::BrumeEngine::ObjectProxy"
    ScriptingClassPtr klass = nullptr;
    ScriptingGCHandle holder;
    // BrumeEngine.Object only: its m_CachedPtr field ("CachedPtr").
    bool hasCachedPtrEntry = false;
    ScriptingFieldPtr cachedPtrField = nullptr;
    int32_t cachedPtrOffset = -1;

    void Resolve();
    void Clear();
};

// Every proxy, in registration order.
ScriptingClassProxy* GetScriptingClassProxies(size_t* count);
ScriptingClassProxy* FindScriptingClassProxy(const char* registryName);
