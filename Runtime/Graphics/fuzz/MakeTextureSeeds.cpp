// Writes the seeds of texture_asset_fuzzer for the classes with their own
// pixel buffer or descriptor: a volume, a 2D array and a cube array with
// mips, a render texture and a sparse texture. Each file is the class byte
// (kind << 1) followed by the object's stream form. Run by hand when a
// format changes:
//   make_texture_seeds Runtime/Graphics/fuzz/corpus/texture_asset_fuzzer
#include <cstdio>
#include <fstream>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/MemoryCacheWriter.h"
#include "serialize/StreamWriteTransfer.h"

namespace
{
template<class T>
T* Make()
{
    T* t = static_cast<T*>(Object::Produce(TypeOf<T>(), TypeOf<T>(), 0, kMemBaseObject, kCreateObjectDefault));
    t->ResetToDefaults();
    t->SetName("seed");
    return t;
}

bool Save(const std::string& folder, const char* name, int kind, Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    StreamWriteTransfer transfer;
    transfer.GetWriter().InitWrite(cache);
    object.TransferWrite(transfer);
    transfer.GetWriter().EndWrite();
    std::ofstream out(folder + "/" + name, std::ios::binary);
    const char head = char(kind << 1);
    out.write(&head, 1);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

void Fill(VolumeTextureBase& t)
{
    for (uint64_t i = 0; i < t.GetDataSize(); ++i)
        t.GetData()[i] = uint8_t(i * 7);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_texture_seeds <folder>\n");
        return 2;
    }
    InitializeMemory();
    VirtualFileSystem::Create();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.npotSupport = 2;
    caps.shaderCaps |= 0x400 | 0x2000;
    caps.maxTextureSize = caps.maxCubeMapSize = 2048;
    caps.maxTextureArraySlices = 256;
    const std::string folder = argv[1];
    bool ok = true;

    Texture3D* volume = Make<Texture3D>();
    ok = ok && volume->InitTexture(4, 4, 4, 4, true);
    Fill(*volume);
    ok = ok && Save(folder, "volume_4x4x4_mips", 2, *volume);

    Texture2DArray* array = Make<Texture2DArray>();
    ok = ok && array->InitTexture(8, 4, 3, 4, true);
    Fill(*array);
    ok = ok && Save(folder, "array_8x4x3_mips", 3, *array);

    CubemapArray* cubes = Make<CubemapArray>();
    ok = ok && cubes->InitTexture(4, 4, 2, 45, true); // ETC2 blocks
    Fill(*cubes);
    ok = ok && Save(folder, "cube_array_etc2_2", 4, *cubes);

    RenderTexture* target = Make<RenderTexture>();
    RenderTextureDescriptor d;
    d.width = 64;
    d.height = 32;
    d.antiAliasing = 4;
    d.flags |= kRTMipMap | kRTSRGB;
    target->SetRenderTextureDesc(d);
    ok = ok && Save(folder, "render_texture_64x32", 5, *target);

    SparseTexture* sparse = Make<SparseTexture>();
    ok = ok && Save(folder, "sparse", 6, *sparse);

    if (!ok)
        std::fprintf(stderr, "make_texture_seeds: a seed could not be made\n");
    return ok ? 0 : 1;
}
