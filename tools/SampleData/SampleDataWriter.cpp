#include "tools/SampleData/SampleDataWriter.h"

#include <cstring>
#include <vector>

#include "Modules/AI/NavMeshSettings.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/SampleData/SampleResources.h"
#include "tools/ShaderAssetWriter/ShaderAssetWriter.h"

const char kSampleScenePath[] = "Assets/Scenes/Ballpark.brume";

namespace
{
// Classes only the generator names: their units register them when linked.
const TypeRecord* const kLinkedManagers[] = {&AudioManager::s_TypeRecord, &PhysicsManager::s_TypeRecord,
                                             &NavMeshSettings::s_TypeRecord};

// The build's settings as the sample player needs them.
void Customise(Object& manager)
{
    if (manager.Is<BuildSettings>())
    {
        BuildSettings& build = static_cast<BuildSettings&>(manager);
        build.scenes.push_back(core::string(kSampleScenePath));
        build.m_Version = kEngineVersionText;
        build.m_GraphicsAPIs.push_back(16);
        build.m_GraphicsAPIs.push_back(11);
    }
    else if (manager.Is<PlayerSettings>())
        static_cast<PlayerSettings&>(manager).GetSplashScreenSettings().m_ShowBrumeSplashScreen = false;
}

// A manager of the class in its default state, customised, written at
// `pathID`; false when the class cannot be made or written.
bool AddManager(SerializedFileWriter& writer, int64_t pathID, const TypeRecord* type)
{
    Object* object = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return false;
    object->ResetToDefaults();
    Customise(*object);
    const bool added = writer.AddObject(pathID, *object) >= 0;
    Object::DestroyAndFree(object);
    return added;
}

bool Save(const SerializedFileWriter& writer, const char* dataFolder, const char* name)
{
    const core::string path = PathAppendComponent(dataFolder, name);
    if (writer.WriteToFile(path.c_str()))
        return true;
    LOG_ERROR("Sample data: cannot write %s", path.c_str());
    return false;
}

SerializedFileWriter MakeWriter()
{
    SerializedFileWriter writer(17);
    writer.SetEngineVersion(kEngineVersionText);
    return writer;
}

// The built-in resources follow the managers in their file.
constexpr int64_t kFirstResourcePathID = 1001;

core::string LowerCase(const std::string& text)
{
    core::string lower(text.c_str());
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

// The resource manager listing one text asset per resource (the build
// stores the paths in lower case), then the assets.
bool AddResourceManager(SerializedFileWriter& writer, int64_t pathID, const std::vector<SampleResource>& resources)
{
    ResourceManager* manager = static_cast<ResourceManager*>(Object::Produce(
        TypeOf<ResourceManager>(), TypeOf<ResourceManager>(), 0, kMemBaseObject, kCreateObjectDefault));
    manager->ResetToDefaults();
    dynamic_array<TextAsset*> assets(kMemTempAlloc);
    for (size_t i = 0; i < resources.size(); ++i)
    {
        TextAsset* asset = static_cast<TextAsset*>(
            Object::Produce(TypeOf<TextAsset>(), TypeOf<TextAsset>(), 0, kMemBaseObject, kCreateObjectDefault));
        asset->SetName(resources[i].name.c_str());
        asset->SetScriptText(core::string(resources[i].bytes.data(), resources[i].bytes.size()));
        writer.SetLocalIdentifier(asset->GetInstanceID(), kFirstResourcePathID + int64_t(i));
        manager->m_Container.push_back(ResourcePathEntry{LowerCase(resources[i].path), PPtr<Object>(asset->GetInstanceID())});
        assets.push_back(asset);
    }
    manager->SortAfterRead();
    bool added = writer.AddObject(pathID, *manager) >= 0;
    for (size_t i = 0; i < assets.size(); ++i)
        added = added && writer.AddObject(kFirstResourcePathID + int64_t(i), *assets[i]) >= 0;
    for (TextAsset* asset : assets)
        Object::DestroyAndFree(asset);
    Object::DestroyAndFree(manager);
    return added;
}

bool WriteGlobalManagers(const char* dataFolder, const std::vector<SampleResource>& resources)
{
    SerializedFileWriter writer = MakeWriter();
    TypeRegistry* types = TypeRegistry::Get();
    for (int32_t slot = 0; slot < kGlobalManagerSlotCount; ++slot)
    {
        const TypeRecord* type = types->FindByName(GameManagerTable::GetSlotClassName(slot));
        if (type == nullptr)
            continue;
        const bool added = slot == kResourceManagerSlot ? AddResourceManager(writer, slot + 1, resources)
                                                        : AddManager(writer, slot + 1, type);
        if (!added)
        {
            LOG_ERROR("Sample data: cannot write the %s manager", type->className);
            return false;
        }
    }
    return Save(writer, dataFolder, "globalgamemanagers");
}

// Preload data at local id 1 listing nothing.
bool WritePreloadFile(const char* dataFolder, const char* name)
{
    SerializedFileWriter writer = MakeWriter();
    PreloadData* preload = static_cast<PreloadData*>(
        Object::Produce(TypeOf<PreloadData>(), TypeOf<PreloadData>(), 0, kMemBaseObject, kCreateObjectDefault));
    preload->m_ExplicitDataLayout = true;
    const bool added = writer.AddObject(1, *preload) >= 0;
    Object::DestroyAndFree(preload);
    return added && Save(writer, dataFolder, name);
}

struct SampleObject
{
    const char* name;
    int parent; // index in the table, -1 for a root
    Vector3f position;
};

// A small ballpark: the field with its bases, and a scoreboard.
const SampleObject kSampleObjects[] = {
    {"Field", -1, Vector3f(0.0f, 0.0f, 0.0f)},
    {"Home Plate", 0, Vector3f(0.0f, 0.0f, 0.0f)},
    {"First Base", 0, Vector3f(19.4f, 0.0f, 19.4f)},
    {"Second Base", 0, Vector3f(0.0f, 0.0f, 38.8f)},
    {"Third Base", 0, Vector3f(-19.4f, 0.0f, 19.4f)},
    {"Pitcher's Mound", 0, Vector3f(0.0f, 0.25f, 18.4f)},
    {"Scoreboard", -1, Vector3f(0.0f, 12.0f, 120.0f)},
};
constexpr int kSampleObjectCount = int(sizeof(kSampleObjects) / sizeof(kSampleObjects[0]));

bool WriteLevel(const char* dataFolder)
{
    SerializedFileWriter writer = MakeWriter();
    GameObject* objects[kSampleObjectCount];
    for (int i = 0; i < kSampleObjectCount; ++i)
    {
        objects[i] = CreateGameObjectWithComponents(kSampleObjects[i].name, "Transform", nullptr);
        Transform& transform = *objects[i]->QueryTransform();
        if (kSampleObjects[i].parent >= 0)
            transform.ChangeParent(objects[kSampleObjects[i].parent]->QueryTransform(), Transform::kLocalPositionStays);
        transform.SetLocalPosition(kSampleObjects[i].position);
        // Game object 2i + 1, its transform 2i + 2.
        writer.SetLocalIdentifier(objects[i]->GetInstanceID(), 2 * i + 1);
        writer.SetLocalIdentifier(transform.GetInstanceID(), 2 * i + 2);
    }
    bool added = true;
    for (int i = 0; i < kSampleObjectCount; ++i)
    {
        added = added && writer.AddObject(2 * i + 1, *objects[i]) >= 0;
        added = added && writer.AddObject(2 * i + 2, *objects[i]->QueryTransform()) >= 0;
    }
    for (int i = 0; i < kSampleObjectCount; ++i)
        if (kSampleObjects[i].parent < 0)
            DestroyObjectImmediate(objects[i]);

    // The level managers follow the hierarchy.
    for (int index = 0; index < 4 && added; ++index)
        added = AddManager(writer, 2 * kSampleObjectCount + 1 + index, RuntimeSceneManager::GetLevelManagerType(index));
    if (!added)
    {
        LOG_ERROR("Sample data: cannot write level0");
        return false;
    }
    return Save(writer, dataFolder, "level0");
}
// The built-in shaders: GLSL ES 3 text whole in the vertex program (the
// fragment program is empty), in the OpenGL ES 3 slice.
const char kErrorShaderText[] =
    "#version 300 es\n"
    "uniform highp mat4 brume_ObjectToWorld;\n"
    "uniform highp mat4 brume_MatrixVP;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "void main() { gl_Position = brume_MatrixVP * (brume_ObjectToWorld * _glesVertex); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "out mediump vec4 color;\n"
    "void main() { color = vec4(1.0, 0.0, 1.0, 1.0); }\n"
    "#endif\n";

const char kClearShaderText[] =
    "#version 300 es\n"
    "uniform mediump vec4 _Color;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "void main() { gl_Position = _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "out mediump vec4 color;\n"
    "void main() { color = _Color; }\n"
    "#endif\n";

bool AddGlslShader(SerializedFileWriter& writer, int64_t pathID, const char* name, const char* text)
{
    Shader* shader =
        static_cast<Shader*>(Object::Produce(TypeOf<Shader>(), TypeOf<Shader>(), 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetName(name);
    SerializedShader& form = *shader->GetParsedForm();
    form.m_Name = name;
    SerializedPass& pass = form.m_SubShaders.emplace_back().m_Passes.emplace_back();
    pass.m_State.zTest.val = 4.0f;
    pass.m_State.zWrite.val = 1.0f;
    pass.m_State.culling.val = 2.0f;
    pass.m_ProgramMask = (1u << 1) | (1u << 2);
    dynamic_array<dynamic_array<uint8_t>> entries(2);
    for (uint32_t stage = 1; stage <= 2; ++stage)
    {
        SerializedSubProgram program;
        program.m_GpuProgramType = 4;
        if (stage == 1)
        {
            program.m_ProgramCode.assign(reinterpret_cast<const uint8_t*>(text),
                                         reinterpret_cast<const uint8_t*>(text) + std::strlen(text));
            program.m_Channels.m_Channels.push_back(ShaderBindChannel{0, 13});
            program.m_Channels.m_SourceMap = 1;
        }
        EncodeSubProgramEntry(program, 201802150, entries[stage - 1]);
        SerializedSubProgram& stored = pass.m_Programs[stage].m_SubPrograms.emplace_back();
        stored.m_BlobIndex = stage - 1;
        stored.m_GpuProgramType = 4;
    }
    dynamic_array<uint8_t> slice;
    BuildProgramSlice(entries, slice);
    ShaderProgramBlob blob;
    bool added = AddCompressedSlice(blob, Shader::GetShaderCompilerPlatform(kGfxRendererOpenGLES3x), slice) &&
                 AddShaderObject(writer, pathID, *shader, blob) >= 0;
    Object::DestroyAndFree(shader);
    return added;
}

// The engine's resource file with the error shader and the clear shader at
// their fixed file ids.
bool WriteDefaultResources(const char* dataFolder)
{
    SerializedFileWriter writer = MakeWriter();
    if (!AddGlslShader(writer, 17, "Hidden/InternalErrorShader", kErrorShaderText) ||
        !AddGlslShader(writer, 68, "Hidden/Internal-Clear", kClearShaderText))
    {
        LOG_ERROR("Sample data: cannot write the default resources");
        return false;
    }
    return Save(writer, dataFolder, "brume default resources");
}
} // namespace

bool WriteSampleData(const char* dataFolder, const char* masterDataFolder)
{
    for (const TypeRecord* type : kLinkedManagers)
        BRUME_ASSERT(type != nullptr);
    std::vector<SampleResource> resources;
    return CollectSampleResources(masterDataFolder, resources) && WriteGlobalManagers(dataFolder, resources) && WritePreloadFile(dataFolder, "globalgamemanagers.assets") &&
           WriteLevel(dataFolder) && WritePreloadFile(dataFolder, "sharedassets0.assets") &&
           WriteDefaultResources(dataFolder);
}
