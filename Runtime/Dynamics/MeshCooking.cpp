#include "Runtime/Dynamics/MeshCooking.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/VertexWelding.h"
#include "Runtime/Misc/GameObjectUtility.h"

using namespace pxkit;

namespace
{
// Each cook sets the one cooker's settings for its duration: cooks from the
// loading thread and the main thread must not interleave.
std::mutex g_CookLock;

constexpr uint32_t kBigEndianTarget = 2;

// Restores the cooker's settings when the cook ends.
struct CookerSettings
{
    PxCooking& cooking;
    PxCookingParams saved;
    explicit CookerSettings(PxCooking& c) : cooking(c), saved(c.getParams()) {}
    ~CookerSettings() { cooking.setParams(saved); }
};

// What one cook hands the kit: the mesh's positions (scale baked in unless
// the transform kind is 0) and triangles, mirrored transforms flipping the
// triangles' winding.
struct CookInput
{
    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<uint32_t> indices{kMemTempAlloc};
    PxMeshDesc desc;

    bool Prepare(Mesh& mesh, const Matrix3x3f& scale, int32_t transformKind, bool skipMerge)
    {
        static_assert(sizeof(Vector3f) == sizeof(PxVec3), "positions are handed to the kit as they are");
        dynamic_array<int32_t> remap(kMemTempAlloc);
        if (!ExtractCollisionMeshData(mesh, vertices, indices, remap, skipMerge))
            return false;
        if (transformKind != 0)
            for (Vector3f& v : vertices)
                v = scale.MultiplyVector3(v);
        desc.points = reinterpret_cast<const PxVec3*>(vertices.data());
        desc.pointCount = static_cast<uint32_t>(vertices.size());
        desc.triangles = indices.data();
        desc.triangleCount = static_cast<uint32_t>(indices.size() / 3);
        desc.flags = (transformKind & 4) ? uint32_t(PxMeshFlag::eFLIPNORMALS) : 0u;
        return true;
    }
};
} // namespace

// ------------------------------------------------------------ MemoryStream
MemoryStream::MemoryStream(MemLabelId label) : m_OwnsBuffer(true), m_Label(label) {}

MemoryStream::MemoryStream(const void* bytes, uint32_t length)
    : m_OwnsBuffer(false), m_Label(kMemPhysics), m_Capacity(length),
      m_Buffer(static_cast<uint8_t*>(const_cast<void*>(bytes)))
{
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer != nullptr)
        BRUME_FREE(m_Label, m_Buffer);
}

uint32_t MemoryStream::write(const void* data, uint32_t count)
{
    if (count == 0)
        return 0;
    if (uint64_t(m_Size) + count >= m_Capacity)
    {
        const uint64_t grown = uint64_t(m_Capacity) + (count > 4096 ? 2 * uint64_t(count) : 4096);
        if (grown > 0xFFFFFFFFu)
            return 0;
        auto* buffer = static_cast<uint8_t*>(BRUME_MALLOC_ALIGNED(m_Label, grown, 16));
        if (m_Size > 0)
            std::memcpy(buffer, m_Buffer, m_Size);
        if (m_OwnsBuffer && m_Buffer != nullptr)
            BRUME_FREE(m_Label, m_Buffer);
        m_Buffer = buffer;
        m_Capacity = static_cast<uint32_t>(grown);
        m_OwnsBuffer = true;
    }
    std::memcpy(m_Buffer + m_Size, data, count);
    m_Size += count;
    return count;
}

uint32_t MemoryStream::read(void* destination, uint32_t count)
{
    // A written stream holds only its written bytes; the rest of its
    // capacity was never filled.
    const uint32_t end = m_Size > 0 ? m_Size : m_Capacity;
    const uint32_t n = m_ReadPosition < end ? std::min(count, end - m_ReadPosition) : 0;
    if (n > 0)
        std::memcpy(destination, m_Buffer + m_ReadPosition, n);
    m_ReadPosition += n;
    return n;
}

// ------------------------------------------------------------ cooking
PxCookingParams MakeFastCookerParams()
{
    PxCookingParams params;
    params.targetPlatform = 3;
    params.skinWidth = 0.025f;
    params.areaTestEpsilon = 0.06f;
    params.suppressTriangleMeshRemapTable = false;
    params.buildTriangleAdjacencies = false;
    params.meshPreprocessParams = 0;
    params.meshCookingHint = PxMeshCookingHint::eCOOKING_PERFORMANCE;
    params.meshWeldTolerance = 0.0f;
    params.meshSizePerformanceTradeOff = 0.55f;
    return params;
}

core::string DescribeMeshAssetPath(Object* mesh)
{
    // Meshes have no asset path in a player: the text names an empty one.
    return mesh != nullptr ? core::string("Mesh asset path \"\"") : core::string();
}

bool ExtractCollisionMeshData(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint32_t>& indices,
                              dynamic_array<int32_t>& remap, bool skipMerge)
{
    const uint32_t count = mesh.GetVertexCount();
    if (count == 0)
        return false;
    const auto describe = [&mesh]() {
        core::string text = GetSceneHierarchyPathText(&mesh);
        text += ", ";
        text += DescribeMeshAssetPath(&mesh);
        text += " Mesh name \"";
        text += mesh.GetName();
        text += "\"";
        return text;
    };
    if (!mesh.HasVertexData())
    {
        LOG_ERROR_OBJ(mesh.GetInstanceID(),
                      "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. %s",
                      describe().c_str());
        return false;
    }
    vertices.resize_uninitialized(count);
    mesh.GetVertices(vertices.data());
    mesh.GetTriangles(indices);
    // Stored meshes may name vertices they do not have.
    for (uint32_t index : indices)
        if (index >= count)
        {
            LOG_ERROR_OBJ(mesh.GetInstanceID(),
                          "CollisionMeshData couldn't be created because the mesh has triangle indices past its %u "
                          "vertices. %s",
                          count, describe().c_str());
            return false;
        }
    if (!skipMerge)
        WeldVertexPositions(vertices, indices, remap);
    return true;
}

bool CookMeshToStream(Mesh& mesh, bool convex, bool inflate, const Matrix3x3f& scale, int32_t transformKind,
                      PxOutputStream& stream)
{
    PxCooking* cooking = GetKitCooking();
    CookInput input;
    if (cooking == nullptr || !input.Prepare(mesh, scale, transformKind, false))
        return false;
    if (!convex)
        return cooking->cookTriangleMesh(input.desc, stream);
    input.desc.triangles = nullptr;
    input.desc.triangleCount = 0;
    input.desc.flags = PxConvexFlag::eCOMPUTE_CONVEX | (inflate ? uint32_t(PxConvexFlag::eINFLATE_CONVEX) : 0u);
    input.desc.vertexLimit = 256;
    if (cooking->cookConvexMesh(input.desc, stream))
        return true;
    LOG_ERROR_OBJ(mesh.GetInstanceID(),
                  "Failed to create Convex Mesh from source mesh \"%s\". Source mesh is likely have too many smooth "
                  "surface regions. Please reduce the surface smoothness of the source mesh. Alternatively turn on "
                  "Inflate Mesh and increase the Skin Width sufficiently for this mesh.",
                  mesh.GetName());
    return false;
}

PxTriangleMesh* CreateTriangleMeshDirect(Mesh& mesh, const Matrix3x3f& scale, int32_t transformKind, bool skipMerge)
{
    PxCooking* cooking = GetKitCooking();
    CookInput input;
    if (cooking == nullptr || !input.Prepare(mesh, scale, transformKind, skipMerge))
        return nullptr;
    return cooking->createTriangleMesh(input.desc);
}

void* CookKitMesh(Mesh* mesh, bool convex, int32_t options, const Matrix3x3f& scale, int32_t transformKind,
                  float skinWidth)
{
    PxCooking* cooking = GetKitCooking();
    PxPhysics* physics = GetPhysicsSDK();
    if (mesh == nullptr || cooking == nullptr || physics == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_CookLock);
    CookerSettings settings(*cooking);
    PxCookingParams params = settings.saved;
    params.skinWidth = skinWidth;
    params.meshCookingHint = (options & kCookingOptionFasterSimulation) ? PxMeshCookingHint::eSIM_PERFORMANCE
                                                                        : PxMeshCookingHint::eCOOKING_PERFORMANCE;
    if (options & kCookingOptionEnableMeshCleaning)
        params.meshPreprocessParams &= ~uint32_t(PxMeshPreprocessingFlag::eDISABLE_CLEAN_MESH);
    else
        params.meshPreprocessParams |= PxMeshPreprocessingFlag::eDISABLE_CLEAN_MESH;
    cooking->setParams(params);
    if (!convex)
        return CreateTriangleMeshDirect(*mesh, scale, transformKind, (options & kCookingOptionSkipVertexMerge) != 0);
    MemoryStream stream(kMemTempAlloc);
    if (!CookMeshToStream(*mesh, true, (options & kCookingOptionInflateConvexMesh) != 0, scale, transformKind, stream))
        return nullptr;
    return physics->createConvexMesh(stream);
}

bool CookMeshToBytes(Mesh* mesh, bool convex, bool inflate, bool bigEndianTarget, dynamic_array<uint8_t>& out)
{
    PxCooking* cooking = GetKitCooking();
    bool cooked = false;
    if (mesh != nullptr && cooking != nullptr)
    {
        std::lock_guard<std::mutex> lock(g_CookLock);
        CookerSettings settings(*cooking);
        PxCookingParams params = settings.saved;
        params.targetPlatform = bigEndianTarget ? kBigEndianTarget : 0;
        cooking->setParams(params);
        MemoryStream stream(kMemTempAlloc);
        cooked = CookMeshToStream(*mesh, convex, inflate, Matrix3x3f::identity, 0, stream);
        if (cooked)
            out.assign(stream.GetData(), stream.GetData() + stream.GetSize());
    }
    if (!cooked)
    {
        out.clear();
        out.shrink_to_fit();
    }
    return cooked;
}

void* CreateMeshFromCookedData(bool convex, const void* bytes, uint32_t length)
{
    // Without bytes there is nothing to read (not a buffer of garbage).
    PxPhysics* physics = GetPhysicsSDK();
    if (bytes == nullptr || length == 0 || physics == nullptr)
        return nullptr;
    MemoryStream stream(bytes, length);
    if (convex)
        return physics->createConvexMesh(stream);
    return physics->createTriangleMesh(stream);
}
