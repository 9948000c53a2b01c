#pragma once
// The kit collision meshes of one mesh, cooked with default options on first
// use (or read from baked bytes) and shared by every collider of the mesh.
// Cooking and release go through the physics module's interface; without
// physics the cache stays empty.
#include <cstdint>

class Mesh;

class CollisionMeshData
{
public:
    CollisionMeshData() = default;
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;
    ~CollisionMeshData() { Release(); }

    // The cached kit mesh (a kit triangle or convex mesh), cooked when
    // missing; a failed cook caches nothing and is tried again next time.
    void* GetTriangleMesh(Mesh& mesh);
    void* GetConvexMesh(Mesh& mesh);
    // Loading thread: cooks what the mesh's usage flags ask for.
    void PrecookFromUsageFlags(Mesh& mesh);
    // Kit mesh from stored cooked bytes; malformed bytes leave the slot empty.
    void SetBakedData(bool convex, const uint8_t* bytes, uint32_t length);
    // The geometry changed under cached kit meshes: colliders must cook
    // their own from now on.
    void MarkDirty();
    bool IsDirty() const { return m_Dirty; }
    void Release();

private:
    void* Get(Mesh& mesh, bool convex);

    void* m_ConvexMesh = nullptr;
    void* m_TriangleMesh = nullptr;
    bool m_Dirty = false;
};
