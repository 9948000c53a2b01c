#pragma once
// The result record of the ray and cast queries; scripts copy it as it
// stands, so the fields keep this order and width.
#include <cstdint>

#include "Runtime/GfxDevice/Intersection.h" // Ray: the queries take directions of unit length
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

struct RaycastHit
{
    Vector3f point = Vector3f::zero;
    Vector3f normal = Vector3f::zero;
    uint32_t faceID = 0xFFFFFFFFu; // the source mesh's triangle; none for other shapes
    float distance = 0.0f;
    Vector2f uv = Vector2f(0.0f, 0.0f);
    int32_t collider = 0; // instance id of the hit collider
};


enum QueryTriggerInteraction : int32_t
{
    kQueryTriggerUseGlobal = 0,
    kQueryTriggerIgnore = 1,
    kQueryTriggerCollide = 2,
};
