#pragma once
// Meshes the tests and the fuzzer's seed maker both write: a mesh of the
// current format with two streams, a quad and a strip submesh, half-float
// texture coordinates, colour bytes, a bind pose and a blend shape; and the
// record older files (class versions 5 to 8) stored.
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "serialize/MathSerializeTraits.h"

// Fills `m` (4 vertices, 32-bit indices) and returns it.
Mesh* FillForStorage(Mesh* m);

// A mesh as files of class versions 5 to 8 stored it (the fields read here).
struct OldMesh
{
    int version = 5;
    core::string m_Name{"old"};
    dynamic_array<SubMesh> m_SubMeshes{kMemTempAlloc};
    int32_t m_IndexFormat = 0;
    dynamic_array<uint8_t> m_IndexBuffer{kMemTempAlloc};
    dynamic_array<BoneWeights4> m_Skin{kMemTempAlloc};
    dynamic_array<Vector3f> m_Vertices{kMemTempAlloc};
    dynamic_array<Vector2f> m_UV{kMemTempAlloc};
    dynamic_array<Vector4f> m_Tangents{kMemTempAlloc};
    dynamic_array<Vector3f> m_Normals{kMemTempAlloc};
    dynamic_array<ColorRGBA32> m_Colors{kMemTempAlloc};

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TRANSFER(m_Name);
        TRANSFER(m_SubMeshes);
        TRANSFER(m_IndexFormat);
        TRANSFER(m_IndexBuffer);
        transfer.Align();
        TRANSFER(m_Skin);
        TRANSFER(m_Vertices);
        TRANSFER(m_UV);
        TRANSFER(m_Tangents);
        TRANSFER(m_Normals);
        TRANSFER(m_Colors);
    }
};
