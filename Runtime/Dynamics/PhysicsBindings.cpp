// Native wrappers of BrumeEngine.Physics's 3D queries, registered when the
// physics module starts.
#include "Runtime/Export/PhysicsBindings.h"

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
// Null before the project's physics settings are loaded: nothing to hit.
const PhysicsQuery* Query()
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    return manager != nullptr ? &manager->GetPhysicsQuery() : nullptr;
}

QueryTriggerInteraction Triggers(int32_t value)
{
    return static_cast<QueryTriggerInteraction>(value);
}
} // namespace

bool Physics_Query_RaycastTest_Injected(const Ray* ray, float maxDistance, int32_t layerMask, int32_t triggers)
{
    const PhysicsQuery* query = Query();
    return query != nullptr && query->RaycastTest(*ray, maxDistance, layerMask, Triggers(triggers));
}

bool Physics_Internal_Raycast_Injected(const Ray* ray, float maxDistance, RaycastHit* hit, int32_t layerMask,
                                       int32_t triggers)
{
    *hit = RaycastHit();
    const PhysicsQuery* query = Query();
    return query != nullptr && query->Raycast(*ray, maxDistance, *hit, layerMask, Triggers(triggers));
}

bool Physics_Query_CapsuleCast_Injected(const Vector3f* point1, const Vector3f* point2, float radius,
                                        const Vector3f* direction, float maxDistance, RaycastHit* hit,
                                        int32_t layerMask, int32_t triggers)
{
    *hit = RaycastHit();
    const PhysicsQuery* query = Query();
    return query != nullptr &&
           query->CapsuleCast(*point1, *point2, radius, *direction, maxDistance, *hit, layerMask, Triggers(triggers));
}

void RegisterPhysicsBindings()
{
    static const InternalCallEntry kCalls[] = {BRUME_PHYSICS_BINDINGS(BRUME_BINDING_ENTRY)};
    for (const InternalCallEntry& entry : kCalls)
        ScriptingRegisterInternalCall(entry.name, entry.function);
}
