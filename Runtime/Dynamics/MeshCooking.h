#pragma once
// Mesh cooking for colliders and the physics interface: meshes become kit
// triangle meshes or convex hulls, optionally with a world scale baked into
// their vertices, and cooked bytes travel in MemoryStream.
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Math/Vector3f.h"
#include "platform/physicskit/PxPhysicsAPI.h"

class Matrix3x3f;
class Mesh;
class Object;

enum CookingOptions : int32_t
{
    kCookingOptionInflateConvexMesh = 1,
    kCookingOptionFasterSimulation = 2,
    kCookingOptionEnableMeshCleaning = 4,
    kCookingOptionSkipVertexMerge = 8,
    kDefaultCookingOptions = 14,
};

// Growable bytes written by the cooker and read back by the kit. A stream
// over existing bytes reads them in place and never frees them.
class MemoryStream : public pxkit::PxOutputStream, public pxkit::PxInputStream
{
public:
    explicit MemoryStream(MemLabelId label);
    MemoryStream(const void* bytes, uint32_t length);
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    ~MemoryStream() override;

    uint32_t write(const void* data, uint32_t count) override;
    uint32_t read(void* destination, uint32_t count) override;

    const uint8_t* GetData() const { return m_Buffer; }
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetCapacity() const { return m_Capacity; }

private:
    bool m_OwnsBuffer;
    MemLabelId m_Label;
    uint32_t m_ReadPosition = 0;
    uint32_t m_Size = 0;
    uint32_t m_Capacity = 0;
    uint8_t* m_Buffer = nullptr;
};

// The settings the module's cooker is made with.
pxkit::PxCookingParams MakeFastCookerParams();

// Positions and triangle indices of a mesh for cooking; with skipMerge
// false, equal positions are merged and remap gives each input vertex its
// new index. False (with an error for an unreadable mesh or indices past
// the vertices) when there is nothing to cook.
bool ExtractCollisionMeshData(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint32_t>& indices,
                              dynamic_array<int32_t>& remap, bool skipMerge);
bool CookMeshToStream(Mesh& mesh, bool convex, bool inflate, const Matrix3x3f& scale, int32_t transformKind,
                      pxkit::PxOutputStream& stream);
pxkit::PxTriangleMesh* CreateTriangleMeshDirect(Mesh& mesh, const Matrix3x3f& scale, int32_t transformKind,
                                                bool skipMerge);
// A kit PxConvexMesh* or PxTriangleMesh* (by `convex`), null on failure.
void* CookKitMesh(Mesh* mesh, bool convex, int32_t options, const Matrix3x3f& scale, int32_t transformKind,
                  float skinWidth);
bool CookMeshToBytes(Mesh* mesh, bool convex, bool inflate, bool bigEndianTarget, dynamic_array<uint8_t>& out);
// Cooked bytes (outside input) to a kit mesh; null for none or malformed bytes.
void* CreateMeshFromCookedData(bool convex, const void* bytes, uint32_t length);
core::string DescribeMeshAssetPath(Object* mesh);
