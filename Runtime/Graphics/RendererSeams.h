#pragma once
// Seam until renderers and mesh filters land: the setters primitive
// creation calls. Without those classes there is nothing to set.
#include <cstdint>

class Object;
namespace Brume
{
class Component;
}

inline void RendererSetMaterial(Brume::Component& /*renderer*/, int /*index*/, Object* /*material*/)
{
}
inline void MeshFilterSetSharedMesh(Brume::Component& /*meshFilter*/, Object* /*mesh*/)
{
}

class GameObject;
struct Vector3f;
// The bounds of the game object's renderer in its transform's local space;
// false while there is no renderer (always, until renderers land).
inline bool CalculateLocalRendererBounds(GameObject& /*go*/, Vector3f& /*center*/, Vector3f& /*extent*/)
{
    return false;
}
// The statically combined mesh the game object's renderer draws from; 0 for none.
inline int32_t GetStaticBatchMeshID(GameObject& /*go*/)
{
    return 0;
}
