#include "Runtime/Misc/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/PersistentManager.h"

namespace
{
BuiltinResourceManager* g_Manager = nullptr;

void CreateManager(void*)
{
    if (g_Manager == nullptr)
        g_Manager = BRUME_NEW(BuiltinResourceManager, kMemResource)();
}

void DestroyManager(void*)
{
    BRUME_DELETE(g_Manager, kMemResource);
    g_Manager = nullptr;
}

RuntimeInitCallbacks::StaticRegistration g_ManagerCallbacks(CreateManager, DestroyManager, 0);

struct Row
{
    int64_t fileID;
    const char* name;
    const TypeRecord* type;
};

// File ids are fixed by the resource file.
const Row kRows[] = {
    {17, "Internal-ErrorShader.shader", TypeOf<Shader>()},
    {68, "Internal-Clear.shader", TypeOf<Shader>()},
    {69, "Internal-Colored.shader", TypeOf<Shader>()},
    {10001, "Soft.psd", TypeOf<Texture2D>()},
    {10100, "Arial.ttf", TypeOf<Material>()},
    {10101, "Font.shader", TypeOf<Shader>()},
    {10102, "Arial.ttf", TypeOf<Font>()},
    {10103, "Arial.ttf", TypeOf<Texture2D>()},
    {10202, "Cube.fbx", TypeOf<Mesh>()},
    {10206, "New-Cylinder.fbx", TypeOf<Mesh>()},
    {10207, "New-Sphere.fbx", TypeOf<Mesh>()},
    {10208, "New-Capsule.fbx", TypeOf<Mesh>()},
    {10209, "New-Plane.fbx", TypeOf<Mesh>()},
    {10210, "Quad.fbx", TypeOf<Mesh>()},
    {10211, "icosphere.fbx", TypeOf<Mesh>()},
    {10212, "icosahedron.fbx", TypeOf<Mesh>()},
    {10213, "pyramid.fbx", TypeOf<Mesh>()},
    {10200, "Sphere.fbx", TypeOf<Mesh>()},
    {10203, "Cylinder.fbx", TypeOf<Mesh>()},
    {10204, "Plane.fbx", TypeOf<Mesh>()},
    {10205, "Capsule.fbx", TypeOf<Mesh>()},
    {10401, "EscToExit_back.png", TypeOf<Texture2D>()},
    {10402, "EscToExit_text.png", TypeOf<Texture2D>()},
    {10411, "WarningSign.psd", TypeOf<Texture2D>()},
    {10403, "BrumeSplash-cube.png", TypeOf<Texture2D>()},
    {10404, "BrumeSplash-cube.png", TypeOf<Sprite>()},
    {11000, "GameSkin/GameSkin.guiskin", TypeOf<MonoBehaviour>()},
};

// File ids 11001 to 11026, in this order.
const char* const kSkinTextures[] = {
    "GameSkin/box.png", "GameSkin/button active.png", "GameSkin/button hover.png", "GameSkin/button on hover.png",
    "GameSkin/button on.png", "GameSkin/button.png", "GameSkin/horizontal scrollbar thumb.png",
    "GameSkin/horizontal scrollbar.png", "GameSkin/horizontalslider.png", "GameSkin/slider thumb active.png",
    "GameSkin/slider thumb.png", "GameSkin/slidert humb hover.png", "GameSkin/toggle active.png",
    "GameSkin/toggle hover.png", "GameSkin/toggle on hover.png", "GameSkin/toggle on.png",
    "GameSkin/toggle on active.png", "GameSkin/toggle.png", "GameSkin/vertical scrollbar thumb.png",
    "GameSkin/vertical scrollbar.png", "GameSkin/verticalslider.png", "GameSkin/window on.png", "GameSkin/window.png",
    "GameSkin/textfield.png", "GameSkin/textfield on.png", "GameSkin/textfield hover.png",
};

const Row kTrailingRows[] = {
    {11994, "TemplateAsset", TypeOf<MonoScript>()},
    {11996, "VisualTreeAsset", TypeOf<MonoScript>()},
    {11997, "StyleSheet", TypeOf<MonoScript>()},
    {12001, "GUISkin", TypeOf<MonoScript>()},
    {15000, "VR/BrumeSplash-HolographicTrackingLoss.png", TypeOf<Texture2D>()},
    {13312, "Tile", TypeOf<MonoScript>()},
    {13313, "TileBase", TypeOf<MonoScript>()},
    {17000, "internalskinning.compute", TypeOf<ComputeShader>()},
};

// A row without a class sorts before the typed rows of its name.
int64_t ClassKey(const TypeRecord* type)
{
    return type != nullptr ? type->classID : INT64_MIN;
}

bool RowLess(const BuiltinResource& row, const char* name, int64_t classKey)
{
    const int order = std::strcmp(row.name, name);
    return order < 0 || (order == 0 && ClassKey(row.type) < classKey);
}

Object* FindLoaded(int32_t instanceID)
{
    return instanceID != 0 ? ObjectRegistry::Get()->Find(instanceID) : nullptr;
}
}

BuiltinResourceManager::BuiltinResourceManager() : m_Resources(kMemResource), m_ResourceFilePath(kMemResource)
{
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    if (g_Manager == nullptr)
        CreateManager(nullptr);
    return *g_Manager;
}

void BuiltinResourceManager::InitializeResources()
{
    m_ResourceFilePath = "Library/brume default resources";
    m_Registered = true;
    m_Resources.clear();
    for (const Row& row : kRows)
        RegisterResource(row.fileID, row.name, row.type);
    for (size_t i = 0; i < std::size(kSkinTextures); ++i)
        RegisterResource(11001 + static_cast<int64_t>(i), kSkinTextures[i], TypeOf<Texture2D>());
    for (const Row& row : kTrailingRows)
        RegisterResource(row.fileID, row.name, row.type);
    SortResources();
}

int32_t BuiltinResourceManager::RegisterResource(int64_t fileID, const char* name, const TypeRecord* type)
{
    PersistentManager* persistent = GetPersistentManager();
    const int32_t id = persistent != nullptr ? persistent->InstanceIdForPathAndLocalId(m_ResourceFilePath, fileID) : 0;
    m_Resources.push_back(BuiltinResource{name, type, fileID, id});
    return id;
}

void BuiltinResourceManager::SortResources()
{
    std::stable_sort(m_Resources.begin(), m_Resources.end(), [](const BuiltinResource& a, const BuiltinResource& b) {
        return RowLess(a, b.name, ClassKey(b.type));
    });
}

int32_t BuiltinResourceManager::FindInstanceID(const TypeRecord* type, const char* name) const
{
    const int64_t key = ClassKey(type);
    auto it = std::lower_bound(m_Resources.begin(), m_Resources.end(), name,
                               [key](const BuiltinResource& row, const char* n) { return RowLess(row, n, key); });
    if (it == m_Resources.end() || std::strcmp(it->name, name) != 0 || ClassKey(it->type) != key)
        return 0;
    return it->instanceID;
}

Object* BuiltinResourceManager::GetResource(const TypeRecord* type, const char* name)
{
    if (!m_Registered && std::strcmp(name, "Soft.psd") != 0)
        return nullptr;
    const int32_t id = FindInstanceID(type, name);
    Object* object = FindLoaded(id);
    if (object == nullptr && id != 0)
        object = ObjectLoadByInstanceId(id);
    if (object != nullptr && object->IsDerivedFrom(type))
        return object;
    LOG_ERROR("The resource %s could not be loaded from the resource file!", name);
    return nullptr;
}

void BuiltinResourceManager::UnloadResource(const TypeRecord* type, const char* name)
{
    if (Object* object = FindLoaded(FindInstanceID(type, name)))
        Object::DeleteFromRegistry(object);
}

void BuiltinResourceManager::DestroyAllResources()
{
    for (const BuiltinResource& row : m_Resources)
        if (Object* object = FindLoaded(row.instanceID))
            Object::DestroyAndFree(object);
    m_Resources.clear();
}

namespace
{
const TypeRecord* EngineClassOfManagedClass(ScriptingClassPtr managedClass)
{
    const RuntimeTypeArray& types = TypeRegistry::GetRuntimeTypes();
    for (ScriptingClassPtr k = managedClass; k != nullptr; k = ScriptingClassGetParent(k))
        for (uint32_t i = 0; i < types.count; ++i)
            if (types.types[i] != nullptr && ScriptingManagerWrapperClassForType(i) == k)
                return types.types[i];
    return nullptr;
}
}

ScriptingObjectPtr GetBuiltinResourceFromScript(ScriptingClassPtr managedClass, const char* path)
{
    if (path == nullptr || path[0] == '\0')
        ScriptingRaiseArgumentException("Invalid path");
    const TypeRecord* type = EngineClassOfManagedClass(managedClass);
    if (type == nullptr)
        return nullptr;
    Object* object = GetBuiltinResourceManager().GetResource(type, path);
    if (object == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingWrapperForObject(object);
    if (wrapper == nullptr)
        return nullptr;
    ScriptingClassPtr wrapperClass = ScriptingObjectGetClass(wrapper);
    return wrapperClass == managedClass || ScriptingClassIsSubclassOf(wrapperClass, managedClass) ? wrapper : nullptr;
}
