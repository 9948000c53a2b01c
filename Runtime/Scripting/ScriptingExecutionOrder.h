#pragma once
// Seam until the script method cache lands: the per-class table of after-load
// bucket overrides and default execution orders, a script behaviour's own
// execution order, and the calling thread's scripting value. No class has an
// override or an order of its own yet. Replaced by the script method cache.
#include <cstdint>

class Object;

// 18 = no override.
constexpr int32_t kNoAfterLoadBucketOverride = 18;

inline int32_t GetAfterLoadBucketOverride(uint32_t /*runtimeTypeIndex*/)
{
    return kNoAfterLoadBucketOverride;
}

inline int32_t GetDefaultExecutionOrder(uint32_t /*runtimeTypeIndex*/)
{
    return 0;
}

// The execution order of a script behaviour's script (0 without a script).
inline int32_t GetScriptExecutionOrder(const Object* /*behaviour*/)
{
    return 0;
}

// The calling thread's scripting attach record, which after-load calls
// clear around themselves (defined with the bridge, Scripting.h).
void*& ScriptingThreadValue();
