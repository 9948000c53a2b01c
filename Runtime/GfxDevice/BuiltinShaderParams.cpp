// Built-in shader parameter names and the values block of a device.
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
const char* const kInstanceMatrixNames[] = {
    "brume_ObjectToWorld", "brume_WorldToObject", "brume_MatrixV", "brume_MatrixInvV",
    "glstate_matrix_projection", "brume_MatrixVP",
};
const char* const kVectorNames[] = {
    "brume_LightColor0", "brume_LightColor1", "brume_LightColor2", "brume_LightColor3", "brume_LightColor4",
    "brume_LightColor5", "brume_LightColor6", "brume_LightColor7", "brume_LightPosition0",
    "brume_LightPosition1", "brume_LightPosition2", "brume_LightPosition3", "brume_LightPosition4",
    "brume_LightPosition5", "brume_LightPosition6", "brume_LightPosition7", "brume_SpotDirection0",
    "brume_SpotDirection1", "brume_SpotDirection2", "brume_SpotDirection3", "brume_SpotDirection4",
    "brume_SpotDirection5", "brume_SpotDirection6", "brume_SpotDirection7", "brume_LightAtten0",
    "brume_LightAtten1", "brume_LightAtten2", "brume_LightAtten3", "brume_LightAtten4", "brume_LightAtten5",
    "brume_LightAtten6", "brume_LightAtten7", "brume_VertexLightParams", "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos", "brume_WorldTransformParams",
    "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "brume_OrthoParams", "_LightPositionRange",
    "_LightProjectionParams", "brume_Ambient", "brume_LightmapFade", "brume_OcclusionMaskSelector",
    "brume_ProbesOcclusion", "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3",
    "_LightShadowData", "brume_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar",
    "brume_ShadowSplitSpheres0", "brume_ShadowSplitSpheres1", "brume_ShadowSplitSpheres2",
    "brume_ShadowSplitSpheres3", "brume_ShadowSplitSqRadii", "brume_ShadowCascadeScales",
    "brume_ShadowFadeCenterAndType", "brume_ShadowColor", "brume_LODFade", "brume_LightmapST",
    "brume_DynamicLightmapST", "brume_SHAr", "brume_SHAg", "brume_SHAb", "brume_SHBr", "brume_SHBg",
    "brume_SHBb", "brume_SHC", "_Time", "_LastTime", "_SinTime", "_CosTime", "_PiTime", "brume_DeltaTime",
    "brume_4LightPosX0", "brume_4LightPosY0", "brume_4LightPosZ0", "brume_4LightAtten0", "brume_FogStart",
    "brume_FogEnd", "brume_FogDensity", "brume_FogColor", "brume_FogParams", "brume_CameraWorldClipPlanes0",
    "brume_CameraWorldClipPlanes1", "brume_CameraWorldClipPlanes2", "brume_CameraWorldClipPlanes3",
    "brume_CameraWorldClipPlanes4", "brume_CameraWorldClipPlanes5", "brume_AmbientSky",
    "brume_AmbientEquator", "brume_AmbientGround", "brume_IndirectSpecColor", "brume_SpecCube0_HDR",
    "brume_SpecCube0_BoxMax", "brume_SpecCube0_BoxMin", "brume_SpecCube0_ProbePosition",
    "brume_SpecCube1_HDR", "brume_SpecCube1_BoxMax", "brume_SpecCube1_BoxMin",
    "brume_SpecCube1_ProbePosition", "brume_BillboardNormal", "brume_BillboardTangent",
    "brume_BillboardCameraParams", "brume_ProbeVolumeMin", "brume_ProbeVolumeSizeInv",
    "brume_ProbeVolumeParams", "brume_StereoEyeIndex", "brume_LightIndicesOffsetAndCount",
    "brume_4LightIndices0", "brume_4LightIndices1", "brume_ReflectionProbeIndicesOffsetAndCount",
    "brume_MotionVectorsParams", "brume_HalfStereoSeparation",
};
const char* const kMatrixNames[] = {
    "glstate_matrix_projection", "brume_MatrixV", "brume_MatrixInvV", "brume_MatrixVP", "brume_WorldToCamera",
    "brume_CameraToWorld", "brume_WorldToShadow0", "brume_WorldToShadow1", "brume_WorldToShadow2",
    "brume_WorldToShadow3", "brume_LightmapMatrix", "brume_Projector", "brume_ProjectorDistance",
    "brume_ProjectorClip", "brume_GUIClipTextureMatrix", "brume_WorldToLight", "brume_CameraProjection",
    "brume_CameraInvProjection", "brume_ProbeVolumeWorldToObject", "brume_MatrixPreviousM",
    "brume_MatrixPreviousMI",
};
const char* const kTextureNames[] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "blackCube",
    "lightmap", "brume_Lightmap", "brume_LightmapInd", "brume_ShadowMask", "brume_DynamicLightmap",
    "brume_DynamicDirectionality", "brume_DynamicNormal", "_DitherMaskLOD", "_DitherMaskLOD2D",
    "brume_RandomRotation16", "brume_NHxRoughness", "brume_SpecCube0", "brume_SpecCube1",
    "brume_ProbeVolumeSH",
};

struct NameIndex
{
    const char* name;
    int index;
};
struct ArrayName
{
    const char* name;
    int index;
    int count;
};
const NameIndex kInstanceMatrixAliases[] = {
    {"_Object2World", 0},
    {"_World2Object", 1},
};
const NameIndex kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},
    {"glstate_light1_diffuse", 1},
    {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8},
    {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},
    {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26},
    {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16},
    {"glstate_light1_spotDirection", 17},
    {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19},
};
const NameIndex kMatrixAliases[] = {
    {"_World2Shadow", 6},
    {"_World2Shadow0", 6},
    {"_World2Shadow1", 7},
    {"_World2Shadow2", 8},
    {"_World2Shadow3", 9},
    {"brume_World2Shadow", 6},
    {"brume_World2Shadow0", 6},
    {"brume_World2Shadow1", 7},
    {"brume_World2Shadow2", 8},
    {"brume_World2Shadow3", 9},
    {"_WorldToCamera", 4},
    {"_CameraToWorld", 5},
    {"_GUIClipTextureMatrix", 14},
    {"_LightMatrix0", 15},
    {"_Projector", 11},
    {"_ProjectorDistance", 12},
    {"_ProjectorClip", 13},
};
const ArrayName kVectorArrays[] = {
    {"brume_LightColor", 0, 8},
    {"brume_LightPosition", 8, 8},
    {"brume_SpotDirection", 16, 8},
    {"brume_LightAtten", 24, 8},
    {"_ShadowOffsets", 48, 4},
    {"brume_ShadowSplitSpheres", 56, 4},
    {"brume_CameraWorldClipPlanes", 89, 6},
};
const ArrayName kMatrixArrays[] = {
    {"brume_WorldToShadow", 6, 4},
};

struct KindTable
{
    std::vector<NameIndex> entries; // sorted by byte-wise name
    std::vector<uint16_t> counts;
};

struct Tables
{
    KindTable instanceMatrices, vectors, matrices, textures;
};

Tables* g_Tables = nullptr;
std::once_flag g_BuildOnce;

bool ByteLess(const char* a, const char* b)
{
    return std::strcmp(a, b) < 0; // strcmp compares as unsigned bytes
}

template<size_t N, size_t A, size_t R>
void BuildKind(KindTable& t, const char* const (&names)[N], const NameIndex (&aliases)[A], const ArrayName (&arrays)[R],
               bool withCounts)
{
    t.entries.reserve(N + A + R);
    for (size_t i = 0; i < N; ++i)
        t.entries.push_back({names[i], int(i)});
    if (withCounts)
        t.counts.assign(N, 1);
    for (const NameIndex& a : aliases)
        if (a.name != nullptr)
            t.entries.push_back(a);
    for (const ArrayName& a : arrays)
    {
        if (a.name == nullptr)
            continue;
        t.entries.push_back({a.name, a.index});
        if (withCounts)
            t.counts[size_t(a.index)] = uint16_t(a.count);
    }
    std::sort(t.entries.begin(), t.entries.end(),
              [](const NameIndex& a, const NameIndex& b) { return ByteLess(a.name, b.name); });
}

const NameIndex kNoAliases[1] = {{nullptr, 0}};
const ArrayName kNoArrays[1] = {{nullptr, 0, 0}};

void DoBuild()
{
    Tables* t = new Tables;
    BuildKind(t->instanceMatrices, kInstanceMatrixNames, kInstanceMatrixAliases, kNoArrays, false);
    BuildKind(t->vectors, kVectorNames, kVectorAliases, kVectorArrays, true);
    BuildKind(t->matrices, kMatrixNames, kMatrixAliases, kMatrixArrays, true);
    BuildKind(t->textures, kTextureNames, kNoAliases, kNoArrays, false);
    g_Tables = t;
}

Tables& GetTables()
{
    std::call_once(g_BuildOnce, DoBuild);
    return *g_Tables;
}

bool Find(const KindTable& t, const char* name, int& outIndex)
{
    auto it = std::lower_bound(t.entries.begin(), t.entries.end(), name,
                               [](const NameIndex& e, const char* n) { return ByteLess(e.name, n); });
    if (it == t.entries.end() || std::strcmp(it->name, name) != 0)
        return false;
    outIndex = it->index;
    return true;
}

template<size_t N>
const char* NameAt(const char* const (&names)[N], int index)
{
    return index >= 0 && size_t(index) < N ? names[index] : "<noninit>";
}
} // namespace

void BuiltinShaderNameTables::Build()
{
    GetTables();
}

void BuiltinShaderNameTables::Destroy()
{
    // The tables are immutable and shared by every thread; they stay until exit.
}

bool FindBuiltinInstanceMatrix(const char* name, int& outIndex)
{
    return Find(GetTables().instanceMatrices, name, outIndex);
}
bool FindBuiltinVector(const char* name, int& outIndex)
{
    return Find(GetTables().vectors, name, outIndex);
}
bool FindBuiltinMatrix(const char* name, int& outIndex)
{
    return Find(GetTables().matrices, name, outIndex);
}
bool FindBuiltinTexture(const char* name, int& outIndex)
{
    return Find(GetTables().textures, name, outIndex);
}

uint16_t GetBuiltinVectorCount(int index)
{
    const std::vector<uint16_t>& c = GetTables().vectors.counts;
    return index >= 0 && size_t(index) < c.size() ? c[size_t(index)] : 0;
}
uint16_t GetBuiltinMatrixCount(int index)
{
    const std::vector<uint16_t>& c = GetTables().matrices.counts;
    return index >= 0 && size_t(index) < c.size() ? c[size_t(index)] : 0;
}

const char* GetBuiltinInstanceMatrixName(int index)
{
    return NameAt(kInstanceMatrixNames, index);
}
const char* GetBuiltinVectorName(int index)
{
    return NameAt(kVectorNames, index);
}
const char* GetBuiltinMatrixName(int index)
{
    return NameAt(kMatrixNames, index);
}
const char* GetBuiltinTextureName(int index)
{
    return NameAt(kTextureNames, index);
}

void BuiltinShaderValueBlock::Init()
{
    dirty = 0;
    std::memset(vectors, 0, sizeof(vectors));
    std::memset(static_cast<void*>(matrices), 0, sizeof(matrices));
    for (int i = kShaderVecLightPosition0; i < kShaderVecLightPosition0 + 8; ++i)
        vectors[i].x = 1.0f;
    for (BuiltinTextureEntry& t : textures)
    {
        const int32_t words[6] = {0, 0, 1, 0, 0, -1};
        std::memcpy(t.words, words, sizeof(words));
    }
}
