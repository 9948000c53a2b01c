#pragma once
// Seam until the scripting runtime and its bridge land: what engine objects
// need of a scripting wrapper (a garbage-collector handle on it and its
// cached native pointer). The handles here are a plain table of our own; the
// bridge replaces this file with the runtime's handles.
#include <cstdint>

// A scripting object: two header words of the runtime, then, for wrappers of
// engine objects, `m_CachedPtr`, the native object (null once destroyed).
struct ScriptingObject
{
    void* klass = nullptr;
    void* runtimeWord = nullptr;
    void* m_CachedPtr = nullptr;
};
typedef ScriptingObject* ScriptingObjectPtr;

enum ScriptingGCHandleWeakness : uint32_t
{
    kGCHandleNone = 0,
    kGCHandleWeak = 1,
    kGCHandleStrong = 2,
};

// Holder of one garbage-collector handle: handle (-1 = none), weakness and,
// for strong handles only, the object itself.
class ScriptingGCHandle
{
public:
    static constexpr uint64_t kNoHandle = ~uint64_t(0);

    // A null object leaves the holder empty. An earlier handle is not released.
    void Acquire(ScriptingObjectPtr object, ScriptingGCHandleWeakness weakness);
    void AcquireStrong(ScriptingObjectPtr object) { Acquire(object, kGCHandleStrong); }
    // Frees the handle (if any) and empties the holder.
    void Release();
    static ScriptingObjectPtr GetTarget(uint64_t handle);

    bool HasHandle() const { return m_Handle != kNoHandle; }
    uint64_t GetHandle() const { return m_Handle; }
    ScriptingGCHandleWeakness GetWeakness() const { return m_Weakness; }
    // The held object: the kept pointer for strong handles, else the target.
    ScriptingObjectPtr Resolve() const;

private:
    uint64_t m_Handle = kNoHandle;
    ScriptingGCHandleWeakness m_Weakness = kGCHandleNone;
    ScriptingObjectPtr m_Object = nullptr;
};

inline void* ScriptingObjectGetCachedPtr(ScriptingObjectPtr object)
{
    return object != nullptr ? object->m_CachedPtr : nullptr;
}
inline void ScriptingObjectSetCachedPtr(ScriptingObjectPtr object, void* native)
{
    object->m_CachedPtr = native;
}

// Live handles in the table (tests check that wrappers are released).
uint32_t ScriptingGCHandleLiveCount();
