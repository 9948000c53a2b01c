#include "Runtime/Graphics/Mesh/CollisionMeshData.h"

#include <mutex>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Matrix3x3f.h"

namespace
{
// The loading thread pre-cooks while the main thread may ask for the same
// cache; one lock for every mesh's cache is enough for how rarely they cook.
std::mutex g_CacheLock;

constexpr int32_t kDefaultCookingOptions = 14;

void* Cook(Mesh& mesh, bool convex)
{
    IPhysics* physics = ModuleInterfaces::GetPhysics();
    if (physics == nullptr)
        return nullptr;
    return physics->CookKitMesh(&mesh, convex, kDefaultCookingOptions, Matrix3x3f::identity, 0, 0.0f);
}
} // namespace

void* CollisionMeshData::Get(Mesh& mesh, bool convex)
{
    std::lock_guard<std::mutex> lock(g_CacheLock);
    void*& slot = convex ? m_ConvexMesh : m_TriangleMesh;
    if (slot == nullptr)
        slot = Cook(mesh, convex);
    return slot;
}

void* CollisionMeshData::GetTriangleMesh(Mesh& mesh) { return Get(mesh, false); }
void* CollisionMeshData::GetConvexMesh(Mesh& mesh) { return Get(mesh, true); }

void CollisionMeshData::PrecookFromUsageFlags(Mesh& mesh)
{
    if (mesh.m_MeshUsageFlags & Mesh::kCreateTriangleMeshOnLoad)
        Get(mesh, false);
    if (mesh.m_MeshUsageFlags & Mesh::kCreateConvexOnLoad)
        Get(mesh, true);
}

void CollisionMeshData::SetBakedData(bool convex, const uint8_t* bytes, uint32_t length)
{
    IPhysics* physics = ModuleInterfaces::GetPhysics();
    if (physics == nullptr || bytes == nullptr || length == 0)
        return;
    void* created = physics->CreateMeshFromCookedData(convex, bytes, length);
    if (created == nullptr)
        return;
    std::lock_guard<std::mutex> lock(g_CacheLock);
    void*& slot = convex ? m_ConvexMesh : m_TriangleMesh;
    if (slot != nullptr)
        convex ? physics->ReleaseConvexMesh(slot) : physics->ReleaseTriangleMesh(slot);
    slot = created;
}

void CollisionMeshData::MarkDirty()
{
    std::lock_guard<std::mutex> lock(g_CacheLock);
    if (m_ConvexMesh != nullptr || m_TriangleMesh != nullptr)
        m_Dirty = true;
}

void CollisionMeshData::Release()
{
    std::lock_guard<std::mutex> lock(g_CacheLock);
    if (m_ConvexMesh == nullptr && m_TriangleMesh == nullptr)
        return;
    if (IPhysics* physics = ModuleInterfaces::GetPhysics())
    {
        if (m_TriangleMesh != nullptr)
            physics->ReleaseTriangleMesh(m_TriangleMesh);
        if (m_ConvexMesh != nullptr)
            physics->ReleaseConvexMesh(m_ConvexMesh);
    }
    m_TriangleMesh = m_ConvexMesh = nullptr;
}
