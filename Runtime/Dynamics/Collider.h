#pragma once
// Seam until 3D physics lands: the type record of the collider base class,
// the parameter kind of the trigger messages. Messages compare parameter
// records by address, so an unregistered record serves until then. Shape
// changes go through the physics interface, which is null until then.

#include "Runtime/BaseClasses/TypeRecord.h"

namespace Brume
{
class Component;
}

class Collider
{
public:
    static inline TypeRecord s_TypeRecord{nullptr, nullptr, "Collider", "", "Physics", 56, 0,
                                          kUndefinedRuntimeTypeIndex, 0, 1, 0, {0, 0}, nullptr, 0};
};

inline void CapsuleColliderSetHeight(Brume::Component& /*capsule*/, float /*height*/)
{
}
