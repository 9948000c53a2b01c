// Any bytes as a mesh: the first byte picks the form (a serialized file
// holding meshes, loaded by the persistent manager; a streamed Mesh; a Mesh
// read through its own type tree, either byte order), the rest is the data.
// A mesh that is accepted then runs what follows a load on the recording
// device: the check, upload with triangulation, draw ranges, skin caches,
// bone bounds, and blend shapes with 4-bone CPU skinning. Nothing may read
// or write out of range, crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinDeform.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/PersistentManager.h"
#include "serialize/TransferOptions.h"
#include "serialize/tests/SerializeTestUtility.h"

namespace
{
const char kPath[] = "mem:/fuzz/mesh.assets";
RecordingGfxDevice* g_Device = nullptr;

void Exercise(Mesh& mesh)
{
    mesh.AfterLoad(kAfterLoadFromFile);
    for (size_t i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        mesh.GetSubMeshDrawRange(i, true);
        mesh.GetSubMeshDrawRange(i, false);
        mesh.GetSubMeshIndexData(i);
    }
    mesh.GetSkin(1);
    mesh.GetSkin(2);
    const BoneWeights4* skin = static_cast<const BoneWeights4*>(mesh.GetSkin(4));
    const uint32_t bones = uint32_t(mesh.GetSharedData().m_BindPose.size());
    mesh.GetCachedBonesBounds();

    // CPU skinning of the standard layout only, as the dispatch does.
    const VertexData& vd = mesh.GetVertexData();
    const uint32_t n = vd.GetVertexCount();
    const bool normals = vd.HasChannel(kVertexChannelNormal), tangents = vd.HasChannel(kVertexChannelTangent);
    const uint32_t stride = 12 + (normals ? 12 : 0) + (normals && tangents ? 16 : 0);
    if (!vd.GetDataPtr() || !vd.IsStandardLayout() || vd.GetStream(0).stride != stride || n == 0 || n > 100000 ||
        (skin && !mesh.VerifyBoneIndices(bones)))
        return;
    const int shapeCount = int(mesh.GetBlendShapeData().channels.size());
    SkinDeformRecord* r = SkinDeformRecord::Create(skin ? int(bones) : 0, shapeCount);
    for (int b = 0; b < int(bones); ++b)
        r->poses[b] = Matrix4x4f::identity;
    for (int c = 0; c < shapeCount; ++c)
        r->blendShapeWeights[c] = 60.0f;
    std::vector<uint8_t> out(size_t(n) * stride);
    r->inVertices = vd.GetDataPtr() + vd.GetStream(0).offset;
    r->outVertices = out.data();
    r->vertexStride = stride;
    r->vertexCount = n;
    r->hasNormals = normals;
    r->hasTangents = tangents;
    r->bonesPerVertex = 4;
    r->boneCount = skin ? int(bones) : 0;
    r->influences = skin;
    r->blendShapes = &mesh.GetBlendShapeData();
    SkinDeformRecord::RunJob(r);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemory();
    VirtualFileSystem::Create();
    GetVirtualFileSystem()->AcquireMemoryFileSystem();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    InitializeEngineGraphics();
    g_Device = new RecordingGfxDevice();
    SetGfxDevice(g_Device);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    LogCapture quiet;
    const int form = data[0] % 4;
    if (form == 0)
    {
        if (!WriteBytesToFile(data + 1, size - 1, kPath))
            return 0;
        PersistentManager& manager = *GetPersistentManager();
        const core::string path(kPath);
        manager.LoadFileAndActivate(path);
        dynamic_array<int32_t> loaded;
        manager.LoadedObjectsOfFile(path, loaded);
        for (int32_t id : loaded)
        {
            Object* object = ObjectRegistry::Get()->Find(id);
            if (object && object->IsDerivedFrom(TypeOf<Mesh>()))
                Exercise(*static_cast<Mesh*>(object));
        }
        for (int32_t id : loaded)
            Object::DestroyAndFree(ObjectRegistry::Get()->Find(id));
        manager.ForgetFileObjects(path);
        manager.CloseFileByPath(path, true);
    }
    else
    {
        dynamic_array<uint8_t> bytes;
        bytes.assign(data + 1, data + size);
        Mesh* mesh = static_cast<Mesh*>(
            Object::Produce(TypeOf<Mesh>(), TypeOf<Mesh>(), 0, kMemBaseObject, kCreateObjectDefault));
        bool read = false;
        if (form == 1)
            read = ReadStream(*mesh, bytes);
        else
        {
            TypeTree tree;
            MakeTypeTree(*mesh, "Mesh", tree);
            read = SafeRead(*mesh, "Mesh", tree, bytes, form == 3 ? uint32_t(TransferOptions::SwapEndianness) : 0u);
        }
        if (read)
            Exercise(*mesh);
        Object::DestroyAndFree(mesh);
    }
    g_Device->ClearEvents();
    return 0;
}
