#pragma once
// The quantised form a mesh is stored in when it is written with a
// compression level: positions, texture coordinates, normals, tangents,
// colours, skin weights and indices as packed bit vectors.
#include <cstdint>

#include "Runtime/Graphics/Mesh/PackedBitVector.h"

class Mesh;

struct CompressedMesh
{
    PackedBitVectorFloat m_Vertices;
    PackedBitVectorFloat m_UV;
    PackedBitVectorFloat m_Normals;
    PackedBitVectorFloat m_Tangents;
    PackedBitVectorInt m_Weights;
    PackedBitVectorInt m_NormalSigns;
    PackedBitVectorInt m_TangentSigns;
    PackedBitVectorFloat m_FloatColors;
    PackedBitVectorInt m_BoneIndices;
    PackedBitVectorInt m_Triangles;
    uint32_t m_UVInfo = 0;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Vertices);
        TRANSFER(m_UV);
        TRANSFER(m_Normals);
        TRANSFER(m_Tangents);
        TRANSFER(m_Weights);
        TRANSFER(m_NormalSigns);
        TRANSFER(m_TangentSigns);
        TRANSFER(m_FloatColors);
        TRANSFER(m_BoneIndices);
        TRANSFER(m_Triangles);
        TRANSFER(m_UVInfo);
    }
};

// Bits per value of positions, normals and tangents, texture coordinates and colours.
struct MeshCompressionBits
{
    int positions, normals, uvs, colors;
};
MeshCompressionBits GetCompressionBits(int level);

void CompressMesh(CompressedMesh& out, const Mesh& mesh, const MeshCompressionBits& bits);
// The counts of the vectors agree with each other and with their bytes.
bool IsCompressedMeshValid(const CompressedMesh& cm);
// Decodes into the mesh; false after "Corrupt compressed mesh" (the mesh keeps what it had).
bool DecompressMesh(const CompressedMesh& cm, Mesh& mesh);
