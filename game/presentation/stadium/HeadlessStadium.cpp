#include "game/presentation/stadium/HeadlessStadium.h"

#include <cmath>

#include "game/presentation/stadium/FieldGeometry.h"
#include "game/presentation/stadium/FieldSurface.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Physics/Colliders.h"

namespace game
{
using BrumeEngine::GameObject;
using BrumeEngine::Quaternion;
using BrumeEngine::Vector3;

namespace
{
constexpr float kDegToRad = 0.0174532924f;
constexpr int32_t kMarkerLayer = 12;
constexpr int32_t kStandsLayer = 10;

// A box collider of the given size, centred at `centre`, turned by `yaw`
// about +y, on `layer`, marked with a surface of `kind`.
void AddBox(GameObject* root, const char* name, const Vector3& centre, const Vector3& size, float yaw, int32_t layer,
            int32_t kind, float value)
{
    sys::Ref<GameObject> box = GameObject::Create(sys::String::NewUTF8(name));
    BrumeEngine::Transform* transform = box->get_transform();
    transform->SetParent(root->get_transform(), false);
    transform->set_localScale(size);
    transform->set_rotation(Quaternion::AngleAxis(yaw, Vector3::get_up()));
    transform->set_position(centre);
    box->set_layer(layer);
    box->AddComponent<BrumeEngine::BoxCollider>();
    FieldSurface* surface = box->AddComponent<FieldSurface>();
    surface->kind = kind;
    surface->value = value;
}

// Boxes along the arc of `radius` from yaw -55 to 55 degrees.
void AddRing(GameObject* root, const char* name, float radius, float bottom, float top, float thickness, int32_t layer,
             int32_t kind)
{
    constexpr int32_t kPieces = 44;
    constexpr float kFrom = -55.0f, kTo = 55.0f;
    const float step = (kTo - kFrom) / kPieces;
    const float width = 2.0f * radius * std::tan(0.5f * step * kDegToRad) + 0.2f;
    for (int32_t i = 0; i < kPieces; ++i)
    {
        const float yaw = kFrom + step * (static_cast<float>(i) + 0.5f);
        const Vector3 centre(radius * std::sin(yaw * kDegToRad), 0.5f * (bottom + top), radius * std::cos(yaw * kDegToRad));
        AddBox(root, name, centre, Vector3(width, top - bottom, thickness), yaw, layer, kind, 0.0f);
    }
}
} // namespace

GameObject* HeadlessStadium::Build()
{
    GameObject* root = GameObject::Create(sys::String::NewUTF8("Stadium")).Get();
    if (root == nullptr)
        return nullptr;
    const int32_t wall = FieldGeometry::kWallLayer;
    // The fence (kind 2); the marker sits just inside it above its top, so a
    // ball clearing the fence crosses the marker before anything solid.
    AddRing(root, "Fence", kFenceDistance, 0.0f, kFenceHeight, 0.5f, wall, 2);
    AddRing(root, "HomeRunMarker", kFenceDistance - 0.5f, kFenceHeight, kMarkerTop, 0.1f, kMarkerLayer, FieldSurface::kMarker);
    AddRing(root, "Stands", kStandsDistance, 0.0f, 30.0f, 2.0f, kStandsLayer, FieldSurface::kEndsArc);
    // The walls of the stands along both lines (kind 4, padded) and the
    // backstop behind home plate (kind 3).
    const float lineYaw = 45.0f;
    for (float side : {-1.0f, 1.0f})
    {
        const float along = 50.0f;
        const Vector3 onLine(side * along * std::sin(lineYaw * kDegToRad), 0.0f, along * std::cos(lineYaw * kDegToRad));
        const Vector3 outward(side * std::cos(lineYaw * kDegToRad), 0.0f, -std::sin(lineYaw * kDegToRad));
        const Vector3 centre = onLine + outward * kSideWallOffset + Vector3(0.0f, 2.0f, 0.0f);
        AddBox(root, "SideWall", centre, Vector3(0.5f, 4.0f, 110.0f), side * lineYaw, wall, 4, 0.0f);
    }
    AddBox(root, "Backstop", Vector3(0.0f, 5.0f, -kBackstopDistance), Vector3(60.0f, 10.0f, 0.5f), 0.0f, wall, 3, 0.0f);
    return root;
}
} // namespace game
