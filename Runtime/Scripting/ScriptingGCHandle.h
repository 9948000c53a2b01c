#pragma once
// The holder of one garbage-collector handle of the scripting runtime, as
// every engine object carries one for its wrapper, and the wrapper's cached
// native pointer (m_CachedPtr, the first field of engine-object wrappers).
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

enum ScriptingGCHandleWeakness : uint32_t
{
    kGCHandleNone = 0,
    kGCHandleWeak = 1,
    kGCHandleStrong = 2,
};

// Handle (-1 = none), weakness and, for strong handles only, the object.
class ScriptingGCHandle
{
public:
    static constexpr uint64_t kNoHandle = ~uint64_t(0);

    // A null object leaves the holder empty with the weakness given. An
    // earlier handle is not released.
    void Acquire(ScriptingObjectPtr object, ScriptingGCHandleWeakness weakness);
    void AcquireWeak(ScriptingObjectPtr object) { Acquire(object, kGCHandleWeak); }
    void AcquireStrong(ScriptingObjectPtr object) { Acquire(object, kGCHandleStrong); }
    // Frees the handle (if any) and empties the holder.
    void Release();
    // Frees the handle and leaves the holder as it is (destructors).
    void FreeHandle();
    // Null once a weak target is no longer referenced.
    static ScriptingObjectPtr GetTarget(uint64_t handle);

    bool HasHandle() const { return m_Handle != kNoHandle; }
    uint64_t GetHandle() const { return m_Handle; }
    ScriptingGCHandleWeakness GetWeakness() const { return m_Weakness; }
    // The held object: the kept pointer for strong handles, else the target.
    ScriptingObjectPtr Resolve() const;

private:
    alignas(8) uint64_t m_Handle = kNoHandle;
    alignas(4) ScriptingGCHandleWeakness m_Weakness = kGCHandleNone;
    alignas(8) ScriptingObjectPtr m_Object = nullptr;
};

// m_CachedPtr sits right after the two header words of a wrapper.
constexpr int32_t kScriptingCachedPtrOffset = 16;

inline void* ScriptingObjectGetCachedPtr(ScriptingObjectPtr object)
{
    return object != nullptr
               ? *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + kScriptingCachedPtrOffset)
               : nullptr;
}
inline void ScriptingObjectSetCachedPtr(ScriptingObjectPtr object, void* native)
{
    *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + kScriptingCachedPtrOffset) = native;
}

// Live handles of the runtime's table (tests check that wrappers are released).
uint32_t ScriptingGCHandleLiveCount();
