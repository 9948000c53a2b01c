#include "Runtime/Graphics/Mesh/MeshScriptHelpers.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Scripting/Scripting.h"
#include "platform/scripting-runtime/ScriptBuilder.h"

namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
} // namespace

BRUME_SCRIPT_VALUE_TYPE_IMPL(ScriptMath::Vector2, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Vector2f>& c) {
    c.Field("x", &Vector2f::x).Field("y", &Vector2f::y);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(ScriptMath::Vector3, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Vector3f>& c) {
    c.Field("x", &Vector3f::x).Field("y", &Vector3f::y).Field("z", &Vector3f::z);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(ScriptMath::Vector4, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Vector4f>& c) {
    c.Field("x", &Vector4f::x).Field("y", &Vector4f::y).Field("z", &Vector4f::z).Field("w", &Vector4f::w);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(ScriptMath::Color, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<ColorRGBAf>& c) {
    c.Field("r", &ColorRGBAf::r).Field("g", &ColorRGBAf::g).Field("b", &ColorRGBAf::b).Field("a", &ColorRGBAf::a);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(ScriptMath::Color32, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<ColorRGBA32>& c) {
    c.Field("r", &ColorRGBA32::r).Field("g", &ColorRGBA32::g).Field("b", &ColorRGBA32::b).Field("a", &ColorRGBA32::a);
})

namespace
{
constexpr int kColorChannel = 3;

ScriptingClassPtr VectorClass(int dimension)
{
    switch (dimension)
    {
    case 2:
        return sys::ValueClass<Vector2f>::Get();
    case 3:
        return sys::ValueClass<Vector3f>::Get();
    case 4:
        return sys::ValueClass<Vector4f>::Get();
    default:
        return nullptr;
    }
}
} // namespace

namespace MeshScriptHelpers
{
ScriptingArrayPtr GetAllocArrayFromChannel(Mesh& mesh, int channel, bool colors32, int dimension)
{
    if (channel < 0 || channel >= kVertexChannelCount)
        return nullptr;
    const uint32_t n = mesh.GetVertexCount();
    if (channel == kColorChannel)
    {
        if (colors32)
        {
            ScriptingArrayPtr array = ScriptingNewArray(sys::ValueClass<ColorRGBA32>::Get(), 4, n);
            if (array != nullptr && n != 0)
                mesh.ExtractColors32(static_cast<ColorRGBA32*>(ScriptingArrayElementAddress(array, 0, 4)));
            return array;
        }
        ScriptingArrayPtr array = ScriptingNewArray(sys::ValueClass<ColorRGBAf>::Get(), 16, n);
        if (array != nullptr && n != 0)
            mesh.ExtractColors(static_cast<ColorRGBAf*>(ScriptingArrayElementAddress(array, 0, 16)));
        return array;
    }
    ScriptingClassPtr element = VectorClass(dimension);
    if (element == nullptr)
        return nullptr;
    const int32_t size = int32_t(sizeof(float)) * dimension;
    ScriptingArrayPtr array = ScriptingNewArray(element, size, n);
    if (array != nullptr && n != 0)
        mesh.ExtractChannelFloats(channel, dimension, static_cast<float*>(ScriptingArrayElementAddress(array, 0, size)));
    return array;
}

void SetArrayForChannel(Mesh& mesh, int channel, bool colors32, int dimension, ScriptingArrayPtr values,
                        uint32_t count)
{
    if (channel == kVertexChannelBlendWeights || channel == kVertexChannelBlendIndices)
    {
        LOG_ERROR("Mesh component setting not implemented");
        return;
    }
    if (channel < 0 || channel >= kVertexChannelCount)
        return;
    // The script's count must stay within its array.
    if (values != nullptr && uint64_t(count) > uint64_t(ScriptingArrayLength(values)))
    {
        LOG_ERROR("Mesh.%s: %u elements asked of an array of %llu", Mesh::GetChannelName(channel), count,
                  static_cast<unsigned long long>(ScriptingArrayLength(values)));
        return;
    }
    if (values == nullptr)
        count = 0;
    const int32_t size = channel == kColorChannel ? (colors32 ? 4 : 16)
                         : channel <= 2          ? (channel == 2 ? 16 : 12)
                                                 : int32_t(sizeof(float)) * dimension;
    const void* data = values != nullptr && count != 0 ? ScriptingArrayElementAddress(values, 0, size) : nullptr;
    switch (channel)
    {
    case 0:
        mesh.SetVertices(static_cast<const Vector3f*>(data), count);
        break;
    case 1:
        mesh.SetNormals(static_cast<const Vector3f*>(data), count);
        break;
    case 2:
        mesh.SetTangents(static_cast<const Vector4f*>(data), count);
        break;
    case kColorChannel:
        if (colors32)
            mesh.SetColors32(static_cast<const ColorRGBA32*>(data), count);
        else
            mesh.SetColors(static_cast<const ColorRGBAf*>(data), count);
        break;
    default:
        if (dimension >= 2 && dimension <= 4)
            mesh.SetUVs(channel - 4, static_cast<const float*>(data), dimension, count);
        break;
    }
}

dynamic_array<uint32_t> GetIndices(const Mesh& mesh, int subMesh, bool applyBaseVertex)
{
    dynamic_array<uint32_t> out(kMemTempAlloc);
    mesh.GetIndices(out, size_t(subMesh < 0 ? mesh.GetSubMeshCount() : uint32_t(subMesh)), applyBaseVertex);
    return out;
}

bool SetIndices(Mesh& mesh, int subMesh, int topology, const uint32_t* indices, uint32_t count,
                bool calculateBounds, int32_t baseVertex)
{
    if (subMesh == -1)
    {
        mesh.SetSubMeshCount(1, calculateBounds);
        subMesh = 0;
    }
    return mesh.SetIndices32(indices, count, size_t(subMesh < 0 ? mesh.GetSubMeshCount() : uint32_t(subMesh)),
                             topology, calculateBounds, baseVertex);
}

Mesh* CreateMesh(ScriptingObjectPtr wrapper)
{
    Mesh* mesh = CreateMeshForTerrain(kAfterLoadDefault, kMemBaseObject);
    if (mesh == nullptr)
        return nullptr;
    if (wrapper != nullptr)
        ScriptingConnectWrapper(wrapper, mesh);
    mesh->AfterLoad(kAfterLoadCreated);
    return mesh;
}

Mesh* CreateMeshForTerrain(AfterLoadMode mode, MemLabelId label)
{
    Mesh* mesh =
        static_cast<Mesh*>(Object::Produce(TypeOf<Mesh>(), TypeOf<Mesh>(), 0, label, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->ResetToDefaults();
    if (mode != kAfterLoadDefault)
        mesh->AfterLoad(mode);
    return mesh;
}

void PrintErrorCantAccessChannel(const Mesh& mesh, int channel)
{
    LOG_ERROR("Not allowed to access %s on mesh '%s' (isReadable is false; Read/Write must be enabled in import "
              "settings)",
              Mesh::GetChannelName(channel), mesh.GetName());
}

bool HasChannel(const Mesh& mesh, int channel)
{
    if (channel < 0 || channel >= kVertexChannelCount)
        return false;
    return (mesh.GetVertexData().GetChannels().channels[channel].dimension & 7) != 0;
}
} // namespace MeshScriptHelpers
