#pragma once
// What modules below the renderers (object utilities, physics) ask of a game
// object's renderer and mesh filter. The renderer classes install the hooks
// when they register, so callers link no renderer class; without them every
// call answers nothing.
#include <cstdint>

class Object;
class GameObject;
struct Vector3f;
namespace Brume
{
class Component;
}

struct RendererSeamHooks
{
    void (*setMaterial)(Brume::Component& renderer, int index, Object* material) = nullptr;
    void (*setSharedMesh)(Brume::Component& meshFilter, Object* mesh) = nullptr;
    bool (*localBounds)(GameObject& go, Vector3f& center, Vector3f& extent) = nullptr;
    int32_t (*staticBatchMeshID)(GameObject& go) = nullptr;
};
RendererSeamHooks& GetRendererSeamHooks();

inline void RendererSetMaterial(Brume::Component& renderer, int index, Object* material)
{
    if (GetRendererSeamHooks().setMaterial != nullptr)
        GetRendererSeamHooks().setMaterial(renderer, index, material);
}
inline void MeshFilterSetSharedMesh(Brume::Component& meshFilter, Object* mesh)
{
    if (GetRendererSeamHooks().setSharedMesh != nullptr)
        GetRendererSeamHooks().setSharedMesh(meshFilter, mesh);
}
// The bounds of the game object's renderer in its transform's local space;
// false while it has none.
inline bool CalculateLocalRendererBounds(GameObject& go, Vector3f& center, Vector3f& extent)
{
    return GetRendererSeamHooks().localBounds != nullptr && GetRendererSeamHooks().localBounds(go, center, extent);
}
// The statically combined mesh the game object's renderer draws from; 0 for none.
inline int32_t GetStaticBatchMeshID(GameObject& go)
{
    return GetRendererSeamHooks().staticBatchMeshID != nullptr ? GetRendererSeamHooks().staticBatchMeshID(go) : 0;
}
