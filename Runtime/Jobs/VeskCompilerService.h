#pragma once
// The table that code compiled ahead of time for jobs resolves engine
// functions against by name: every scripting internal call under its full
// name, and the abort entry "vesk_abort".

#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/hash_map.h"

class VeskCompilerService
{
public:
    // The process-wide service, created on first use when the start-up pass
    // has not created it yet (one instance, also under concurrent calls).
    static VeskCompilerService& Get();

    VeskCompilerService();
    VeskCompilerService(const VeskCompilerService&) = delete;
    VeskCompilerService& operator=(const VeskCompilerService&) = delete;

    // The last registration of a name wins.
    void SetFunction(const char* name, const void* function);
    // Null when nothing is stored under the name.
    const void* GetFunction(const char* name) const;
    size_t GetFunctionCount() const { return m_Functions.size(); }

private:
    struct NameHash
    {
        uint32_t operator()(const core::string& name) const;
    };

    core::hash_map<core::string, const void*, NameHash> m_Functions;
};
