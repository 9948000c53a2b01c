// Writes the seed corpus of mesh_fuzzer: meshes with two streams, quads and
// strips, half-float texture coordinates, colour bytes, skin weights and
// blend shapes, stored plain and compressed (levels 1-3), as streamed data,
// through their type tree in both byte orders, and inside serialized files
// (versions 17 and 9, both byte orders, with and without type trees), plus a
// version-5 file of per-channel arrays and a version-8 one with stored skin.
// Run by hand when the format changes:
//   make_mesh_seeds Runtime/Graphics/Mesh/fuzz/corpus/mesh_fuzzer
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/tests/MeshTestData.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/tests/SerializeTestUtility.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// The tests' stored-form mesh with skin weights and the given compression.
Mesh* MakeMesh(int compression)
{
    Mesh* m = static_cast<Mesh*>(Object::Produce(TypeOf<Mesh>(), TypeOf<Mesh>(), 0, kMemBaseObject, kCreateObjectDefault));
    m->SetName("seed");
    FillForStorage(m);
    m->GetSharedDataForWrite().m_BindPose.push_back(Matrix4x4f::identity);
    std::vector<BoneWeights4> weights(4, BoneWeights4{{0.5f, 0.25f, 0.25f, 0}, {0, 1, 1, 0}});
    m->SetBoneWeights(weights.data(), 4);
    m->m_MeshCompression = uint8_t(compression);
    return m;
}

bool Save(const std::string& path, uint8_t form, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.put(char(form));
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return bool(out);
}

bool SaveFile(const std::string& folder, const std::string& name, const SerializedFileWriter& writer)
{
    const std::string temporary = folder + "/.tmp-" + name;
    if (!writer.WriteToFile(temporary.c_str()))
        return false;
    std::ifstream in(temporary, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(temporary.c_str());
    return Save(folder + "/" + name, 0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    InitializeMemory();
    VirtualFileSystem::Create();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    InitializeEngineGraphics();
    const std::string folder = argv[1];
    bool ok = true;

    for (int level = 0; level <= 3; ++level)
    {
        Mesh* m = MakeMesh(level);
        dynamic_array<uint8_t> bytes = WriteStream(*m);
        const std::string suffix = "-c" + std::to_string(level);
        ok &= Save(folder + "/stream" + suffix, 1, bytes.data(), bytes.size());
        TypeTree tree;
        MakeTypeTree(*m, "Mesh", tree);
        for (bool big : {false, true})
        {
            dynamic_array<uint8_t> stored = bytes;
            SerializedFileWriter writer;
            writer.SetBigEndian(big);
            ok &= writer.ToStoredForm(tree, stored);
            ok &= Save(folder + "/tree" + suffix + (big ? "-big" : ""), big ? 3 : 2, stored.data(), stored.size());
        }
        if (level == 0 || level == 2)
            for (uint32_t version : {17u, 9u})
                for (bool big : {false, true})
                    for (bool trees : {true, false})
                    {
                        SerializedFileWriter writer(version);
                        writer.SetBigEndian(big);
                        writer.SetTypeTrees(trees);
                        ok &= writer.AddObject(1, *m) >= 0;
                        ok &= SaveFile(folder,
                                       "file-v" + std::to_string(version) + suffix + (big ? "-big" : "") +
                                           (trees ? "" : "-notrees"),
                                       writer);
                    }
        Object::DestroyAndFree(m);
    }

    for (int version : {5, 8})
    {
        OldMesh old;
        old.version = version;
        for (int v = 0; v < 4; ++v)
        {
            old.m_Vertices.push_back(Vector3f(float(v), 1, 0));
            old.m_Normals.push_back(Vector3f(0, 1, 0));
            old.m_UV.push_back(Vector2f(0.25f * v, 0));
            old.m_Tangents.push_back(Vector4f(1, 0, 0, 1));
            old.m_Colors.push_back(ColorRGBA32(10, 20, 30, 40));
            if (version == 8)
                old.m_Skin.push_back(BoneWeights4{{1, 0, 0, 0}, {0, 0, 0, 0}});
        }
        const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
        old.m_IndexBuffer.resize_initialized(sizeof(indices), 0);
        std::memcpy(old.m_IndexBuffer.data(), indices, sizeof(indices));
        SubMesh sm;
        sm.indexCount = 6;
        sm.vertexCount = 4;
        old.m_SubMeshes.push_back(sm);
        TypeTree tree;
        MakeTypeTree(old, "Mesh", tree);
        dynamic_array<uint8_t> bytes = WriteStream(old);
        SerializedFileWriter writer(17);
        ok &= writer.ToStoredForm(tree, bytes);
        writer.AddObject(1, writer.AddType(43, &tree), bytes.data(), bytes.size());
        ok &= SaveFile(folder, "file-mesh-version" + std::to_string(version), writer);
    }
    if (!ok)
        std::fprintf(stderr, "some seeds could not be written\n");
    return ok ? 0 : 1;
}
