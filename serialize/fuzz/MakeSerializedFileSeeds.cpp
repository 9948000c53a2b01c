// Writes the seed corpus of serialized_file_fuzzer: the test scene in the
// layouts of several format versions and both byte orders, and a game object
// whose component list stores thousands of empty fields per element. Run by hand when
// the format code changes:
//   make_serialized_file_seeds serialize/fuzz/corpus/serialized_file_fuzzer
#include <cstdio>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/tests/SerializedFileTestUtility.h"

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

    static const struct
    {
        uint32_t version;
        bool bigEndian;
        bool typeTrees;
    } kSeeds[] = {
        {17, false, true}, {17, true, true}, {17, false, false}, {16, false, true}, {15, true, true},
        {14, false, true}, {13, false, true}, {11, false, true}, {10, true, true},  {9, false, true},
        {8, false, true},  {8, true, true},  {5, false, true},  {3, false, true},  {2, false, true},
    };
    int status = 0;
    for (const auto& seed : kSeeds)
    {
        SerializedFileWriter writer(seed.version);
        writer.SetBigEndian(seed.bigEndian);
        writer.SetTypeTrees(seed.typeTrees);
        writer.AddExternal("mem:/fuzz/shared.assets", GUID{{1, 2, 3, 4}}, 3);
        writer.AddScriptType(1, 7);
        AssetFields<FileRef> linked = MakeAssetData("across files", 3, FileRef{1, 2});
        bool ok = AddTestScene(writer) && AddStoredData(writer, 6, kStoredAssetClassId, "StoredAsset", linked);
        const std::string path = std::string(argv[1]) + "/v" + std::to_string(seed.version) +
                                 (seed.bigEndian ? "-big" : "") + (seed.typeTrees ? "" : "-notrees") + ".assets";
        if (!ok || !writer.WriteToFile(path.c_str()))
        {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            status = 1;
        }
    }
    {
        SerializedFileWriter writer(17);
        AddComponentListWithEmptyFields(writer, 5000, 5000);
        const std::string path = std::string(argv[1]) + "/v17-component-list-of-empty-fields.assets";
        if (!writer.WriteToFile(path.c_str()))
        {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            status = 1;
        }
    }
    CleanupEngine();
    RuntimeInitCallbacks::RunCleanup();
    VirtualFileSystem::Destroy();
    return status;
}
