#pragma once
// What the step records from the kit's reports until it sends the messages.
#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3f.h"

class Collider;
class Rigidbody;

struct TriggerRecord
{
    int32_t status; // 4 touch found, 16 touch lost
    Collider* trigger;
    Collider* other;
};

struct CollisionContact
{
    Collider* thisCollider;
    Collider* otherCollider;
    Vector3f point;
    Vector3f normal; // as the kit gives it: from collider 1 towards collider 0
    float separation;
};

// One contact pair; also the argument of the collision messages.
struct CollisionRecord
{
    uint32_t events = 0; // 4 touch found, 8 touch persists, 16 touch lost
    uint8_t receivingSide = 0;
    Rigidbody* body[2] = {nullptr, nullptr};
    Collider* collider[2] = {nullptr, nullptr};
    Vector3f impulse = Vector3f::zero;
    Vector3f relativeVelocity = Vector3f::zero; // actor 0's minus actor 1's
    std::vector<CollisionContact> contacts;
};
