#include "Runtime/Misc/SceneObjectUnloading.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogMessageOnce.h"

namespace
{
// Hide flag 4 in the flags word: the scene load's keep mark.
constexpr uint32_t kKeepBit = 1u << 15;

void CollectSceneGameObjects(dynamic_array<int32_t>& out)
{
    dynamic_array<Object*> all(kMemTempAlloc);
    Object::FindAllObjectsOfType(TypeOf<GameObject>(), all);
    for (Object* object : all)
        if ((object->GetFlagsWord() & (kKeepBit | Object::kPersistentBit)) == 0)
            out.push_back(object->GetInstanceID());
}

GameObject* FindGameObject(int32_t id)
{
    Object* object = Object::FindObjectByInstanceId(id);
    return object != nullptr && object->Is<GameObject>() ? static_cast<GameObject*>(object) : nullptr;
}
}

void UnloadSceneObjects()
{
    const uint64_t start = MonotonicTicks();
    dynamic_array<int32_t> ids(kMemTempAlloc);
    CollectSceneGameObjects(ids);
    // Roots first: each takes its children with it.
    for (int32_t id : ids)
        if (GameObject* go = FindGameObject(id))
        {
            Transform* transform = go->QueryTransform();
            if (transform == nullptr || transform->GetParent() == nullptr)
                DestroyObjectImmediate(go);
        }
    // What is left had a root that was not destroyed.
    for (int32_t id : ids)
        if (GameObject* go = FindGameObject(id))
            DestroyObjectImmediate(go);

    GetSceneManager().UnloadAllScenes();
    GetGlobalCallbacks().sceneObjectsUnloaded.Invoke();
    const double milliseconds = double(TicksToNanoseconds(MonotonicTicks() - start)) * 1e-9 * 1000.0;
    ConsolePrintf("UnloadTime: %f ms\n", milliseconds);
}

void ResetAfterSingleSceneLoad()
{
    GetGlobalCallbacks().sceneLoadOperationFinished.Invoke();
    ClearLogMessageOnce();
}
