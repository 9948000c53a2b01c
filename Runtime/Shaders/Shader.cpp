#include "Runtime/Shaders/Shader.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/StoredStringMap.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(Shader, &NamedObject::s_TypeRecord, "Shader", "", 48, false, nullptr, nullptr, nullptr)

namespace
{
constexpr uint32_t kNoPlatform = 21;
constexpr uint32_t kRendererToPlatform[24] = {21, 21, 4,  21, 21, 21, 21, 21, 5,  21, 21, 9,
                                              10, 11, 12, 21, 14, 15, 4,  16, 21, 18, 19, 20};
// LZ4 makes at most 255 bytes of output per input byte.
constexpr uint64_t kMaxLz4Expansion = 255;

uint32_t ReadWord(const uint8_t* data)
{
    uint32_t value;
    std::memcpy(&value, data, sizeof(value));
    return value;
}

} // namespace

template<class TransferFunction>
void ShaderNonModifiableTexture::Transfer(TransferFunction& transfer)
{
    TRANSFER(first);
    transfer.TransferWithTypeString(second, "second", "PPtr<Texture>");
}

uint32_t Shader::GetShaderCompilerPlatform(int32_t renderer)
{
    return renderer >= 0 && renderer < 24 ? kRendererToPlatform[renderer] : kNoPlatform;
}

uint32_t FindCompilerPlatformIndex(int32_t renderer, const dynamic_array<uint32_t>& platforms)
{
    if (renderer == kGfxRendererNull)
        return 0;
    const uint32_t platform = Shader::GetShaderCompilerPlatform(renderer);
    for (size_t i = 0; i < platforms.size(); ++i)
        if (platforms[i] == platform)
            return uint32_t(i);
    LOG_ERROR("Desired shader compiler platform %u is not available in shader blob", platform);
    return 0;
}

void DecompressPlatformSlice(const ShaderProgramBlob& blob, uint32_t index, dynamic_array<uint8_t>& programData)
{
    if (index >= blob.offsets.size() || index >= blob.compressedLengths.size() ||
        index >= blob.decompressedLengths.size() || index >= blob.platforms.size())
        return;
    const uint64_t c = blob.compressedLengths[index];
    const uint64_t d = blob.decompressedLengths[index];
    const uint64_t o = blob.offsets[index];
    const uint64_t size = blob.compressedBlob.size();
    if (c == 0 || d == 0 || o >= size || o + c > size)
        return;
    if (d > c * kMaxLz4Expansion || d > kMaxCodecBufferSize)
    {
        LOG_ERROR("Shader program data of %llu bytes cannot come from %llu compressed bytes.",
                  static_cast<unsigned long long>(d), static_cast<unsigned long long>(c));
        programData.clear();
        return;
    }
    IDecompressor* decompressor = CreateDecompressor(kCompressionLZ4Alternate, kMemTempAlloc);
    if (decompressor == nullptr)
        return;
    programData.resize_uninitialized(size_t(d));
    uint64_t sourceSize = c;
    uint64_t produced = d;
    const bool decoded = decompressor->Decompress(blob.compressedBlob.data() + o, &sourceSize, programData.data(), &produced);
    BRUME_DELETE(decompressor, kMemTempAlloc);
    if (!decoded || produced != d)
    {
        LOG_ERROR("Shader program data could not be decompressed (%llu of %llu bytes).",
                  static_cast<unsigned long long>(decoded ? produced : 0), static_cast<unsigned long long>(d));
        programData.clear();
    }
}

namespace
{
Shader* g_ErrorShader = nullptr;
Shader* g_ClearShader = nullptr;
Prismel::ParsedShader* g_DefaultParsedShader = nullptr;
dynamic_array<int32_t>* g_DropList = nullptr;
dynamic_array<int32_t>* g_RecheckList = nullptr;

dynamic_array<int32_t>& DeferredList(dynamic_array<int32_t>*& list)
{
    if (list == nullptr)
        list = BRUME_NEW(dynamic_array<int32_t>, kMemShader)(kMemShader);
    return *list;
}

Shader* LoadBuiltinShader(const char* name)
{
    Object* found = GetBuiltinResourceManager().GetResource(TypeOf<Shader>(), name);
    return found != nullptr && found->Is<Shader>() ? static_cast<Shader*>(found) : nullptr;
}
} // namespace

Shader::Shader(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_ShaderName(kMemString), m_ProgramData(kMemDynamicArray)
{
    m_ParsedShader = g_DefaultParsedShader;
    m_ParsedForm = BRUME_NEW_ALIGNED(SerializedShader, kMemShader, 16)();
}

Shader::~Shader()
{
    if (g_ErrorShader == this)
        g_ErrorShader = nullptr;
    if (g_ClearShader == this)
        g_ClearShader = nullptr;
    DropParsedShader();
    ReleaseParsedForm();
}

void Shader::DropParsedShader()
{
    if (m_ParsedShader != nullptr && m_ParsedShader != g_DefaultParsedShader)
        BRUME_DELETE(m_ParsedShader, kMemShader);
    m_ParsedShader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

void Shader::PrepareForDestroy()
{
    if (g_ErrorShader == this && g_DefaultParsedShader == m_ParsedShader)
        g_DefaultParsedShader = nullptr;
    DropParsedShader();
    ReleaseParsedForm();
}

void Shader::AfterLoadThreaded()
{
    if (m_ParsedShader == g_DefaultParsedShader)
    {
        m_ParsedShader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        m_NeedsParse = true;
    }
}

void Shader::AfterLoad(AfterLoadMode)
{
    ParseIfNeeded();
}

ShaderPropertySheet* Shader::MakePropertySheet(MemLabelId label) const
{
    if (m_ParsedShader == nullptr)
        return BRUME_NEW(ShaderPropertySheet, label)(label);
    return m_ParsedShader->CreatePropertySheet(label);
}

bool Shader::IsSupported() const
{
    return m_ParsedShader != g_DefaultParsedShader;
}

void Shader::ParseIfNeeded()
{
    if (!m_NeedsParse && m_ParsedShader != nullptr)
        return;
    Parse();
    RefreshPassCache();
}

void Shader::Parse()
{
    m_NeedsParse = false;
    if (m_ParsedShader != g_DefaultParsedShader)
        DropParsedShader();
    if (m_ParsedForm != nullptr && !m_ParsedForm->m_Name.empty())
        m_ShaderName = m_ParsedForm->m_Name;
    Prismel::ParsedShader* parsed = nullptr;
    if (m_ParsedForm != nullptr)
    {
        dynamic_array<int32_t> referenced(kMemTempAlloc);
        for (const PPtr<Shader>& dependency : m_Dependencies)
            referenced.push_back(dependency.GetInstanceID());
        parsed = Prismel::CreateParsedShader(*m_ParsedForm, referenced,
                                             m_ShaderIsBaked ? uint32_t(Prismel::kCreateOnlyListed) : 0u, this);
    }
    m_ParsedShader = parsed;
    AnalyseBatching();
    ReleaseParsedForm();
    m_ProgramData.clear_dealloc();
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (parsed != nullptr && !parsed->subShaders.empty())
        return;
    if (parsed != nullptr)
    {
        ConsolePrintf("ERROR: Shader ");
        ConsolePrintf("%s - Has No SubShaders - Setting to default shader.\n", GetShaderName());
        char message[256];
        std::snprintf(message, sizeof(message), "No valid subshaders in '%s'.shader", GetShaderName());
        LOG_ERROR_OBJ(GetInstanceID(), "%s", message);
        BRUME_DELETE(parsed, kMemShader);
    }
    else
    {
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Unsupported: '%s' - Setting to default shader.\n", GetShaderName());
    }
    m_ParsedShader = g_DefaultParsedShader;
}

void Shader::RefreshPassCache()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_ParsedShader == nullptr)
        return;
    m_ParsedShader->ComputeActiveSubShader(this);
    const int32_t caster = ShaderTags::GetPassTypeValue(ShaderTags::kPassShadowCaster);
    for (Prismel::SubShader* sub : m_ParsedShader->subShaders)
        for (size_t i = 0; i < sub->passes.size(); ++i)
            if (ShaderTags::FindTag(sub->passes[i]->tags, ShaderTags::kLightMode) == caster)
            {
                m_ShadowCasterPass = sub->passes[i];
                m_ShadowCasterPassIndex = int32_t(i);
                return;
            }
}

int Shader::GetActiveSubShaderIndex() const
{
    return m_ParsedShader != nullptr ? m_ParsedShader->activeSubShader : 0;
}

int Shader::FindSubShaderWithTag(int32_t tag, int32_t value) const
{
    if (m_ParsedShader == nullptr)
        return -1;
    for (size_t i = 0; i < m_ParsedShader->subShaders.size(); ++i)
        if (ShaderTags::FindTag(m_ParsedShader->subShaders[i]->tags, tag) == value)
            return int(i);
    return -1;
}

void Shader::SetMaximumLOD(int32_t lod)
{
    if (m_ParsedShader != nullptr)
        m_ParsedShader->SetMaximumLOD(this, lod);
}

Shader* Shader::GetDefault()
{
    if (g_ErrorShader == nullptr)
    {
        g_ErrorShader = LoadBuiltinShader("Internal-ErrorShader.shader");
        if (g_ErrorShader != nullptr)
            g_DefaultParsedShader = g_ErrorShader->m_ParsedShader;
    }
    return g_ErrorShader;
}

Shader* Shader::GetDefaultIfLoaded()
{
    return g_ErrorShader;
}

Shader* Shader::GetClearShader()
{
    if (g_ClearShader == nullptr)
        g_ClearShader = LoadBuiltinShader("Internal-Clear.shader");
    return g_ClearShader;
}

Prismel::ParsedShader* Shader::GetDefaultParsedShader()
{
    return g_DefaultParsedShader;
}

void Shader::UnloadDefaultParsedShader()
{
    if (g_DefaultParsedShader != nullptr)
        BRUME_DELETE(g_DefaultParsedShader, kMemShader);
    g_DefaultParsedShader = nullptr;
    if (g_ErrorShader != nullptr)
    {
        g_ErrorShader->m_ParsedShader = nullptr;
        g_ErrorShader->m_ShadowCasterPass = nullptr;
    }
}

void Shader::UnloadDefaultShaders()
{
    UnloadDefaultParsedShader();
    ShaderTags::Cleanup();
    g_ClearShader = nullptr;
}

void Shader::DeferDropParsedShader(const Shader* shader)
{
    DeferredList(g_DropList).push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::DeferRecheckSubShaders(const Shader* shader)
{
    DeferredList(g_RecheckList).push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::HandleDeferredErrors()
{
    const bool recheck = g_RecheckList != nullptr && !g_RecheckList->empty();
    const bool drop = g_DropList != nullptr && !g_DropList->empty();
    if (!recheck && !drop)
        return;
    if (recheck)
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        ids.swap(*g_RecheckList);
        g_RecheckList->clear_dealloc();
        for (int32_t id : ids)
        {
            Shader* shader = PPtr<Shader>(id).Get();
            if (shader == nullptr || shader->m_ParsedShader == g_DefaultParsedShader || shader->m_ParsedShader == nullptr)
                continue;
            shader->m_ParsedShader->RemoveUnsupportedSubShaders(GetGraphicsCaps());
            if (shader->m_ShadowCasterPass != nullptr)
                shader->RefreshPassCache();
            if (shader->m_ParsedShader->subShaders.empty())
                DeferDropParsedShader(shader);
        }
    }
    if (g_DropList != nullptr)
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        ids.swap(*g_DropList);
        g_DropList->clear_dealloc();
        for (int32_t id : ids)
        {
            Shader* shader = PPtr<Shader>(id).Get();
            if (shader == nullptr || shader->m_ParsedShader == g_DefaultParsedShader)
                continue;
            shader->DropParsedShader();
            shader->m_ParsedShader = g_DefaultParsedShader;
        }
    }
}

void Shader::ReleaseParsedForm()
{
    if (m_ParsedForm != nullptr)
        BRUME_DELETE(m_ParsedForm, kMemShader);
    m_ParsedForm = nullptr;
}

void Shader::SetName(const char* name)
{
    m_ShaderName = name;
    NamedObject::SetName(name);
}

const char* Shader::GetShaderName() const
{
    if (m_ParsedForm != nullptr && !m_ParsedForm->m_Name.empty())
        return m_ParsedForm->m_Name.c_str();
    if (!m_ShaderName.empty())
        return m_ShaderName.c_str();
    return NamedObject::GetName();
}

bool FindProgramEntry(const dynamic_array<uint8_t>& slice, uint32_t index, const uint8_t*& data, uint32_t& size)
{
    data = nullptr;
    size = 0;
    const uint64_t total = slice.size();
    if (total < 4)
        return false;
    const uint8_t* base = slice.data();
    const uint32_t count = ReadWord(base);
    if (index >= count || 4 + 8 * (uint64_t(index) + 1) > total)
        return false;
    const uint64_t offset = ReadWord(base + 4 + 8 * uint64_t(index));
    const uint64_t length = ReadWord(base + 8 + 8 * uint64_t(index));
    if (offset > total || length > total - offset)
        return false;
    data = base + offset;
    size = uint32_t(length);
    return true;
}

bool Shader::GetSubProgramData(uint32_t index, const uint8_t*& data, uint32_t& size) const
{
    return FindProgramEntry(m_ProgramData, index, data, size);
}

int32_t Shader::GetRendererForSlices()
{
    GfxDevice* device = GetUnderlyingGfxDevicePointer();
    return device != nullptr ? int32_t(device->GetRenderer()) : int32_t(kGfxRendererNull);
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    if constexpr (TransferFunction::IsWriting())
    {
        if (m_ParsedForm == nullptr)
        {
            LOG_ERROR_OBJ(GetInstanceID(),
                          "Trying to clone shader (%s) at runtime.\nAs we unload shader source data after loading it, "
                          "we cannot create a copy, so error shader will be used instead.",
                          GetName());
            m_ParsedForm = BRUME_NEW_ALIGNED(SerializedShader, kMemShader, 16)();
        }
    }
    if (m_ParsedForm == nullptr)
        m_ParsedForm = BRUME_NEW_ALIGNED(SerializedShader, kMemShader, 16)();
    transfer.Transfer(*m_ParsedForm, "m_ParsedForm");

    // The programs of every platform live only until the running one's
    // slice is decompressed.
    ShaderProgramBlob blob;
    const ShaderProgramBlob* written = &blob;
    if constexpr (TransferFunction::IsWriting())
        if (m_ProgramsForWriting != nullptr)
            written = m_ProgramsForWriting;
    ShaderProgramBlob& arrays = const_cast<ShaderProgramBlob&>(*written);
    transfer.Transfer(arrays.platforms, "platforms");
    transfer.Transfer(arrays.offsets, "offsets");
    transfer.Transfer(arrays.compressedLengths, "compressedLengths");
    transfer.Transfer(arrays.decompressedLengths, "decompressedLengths");
    transfer.Transfer(arrays.compressedBlob, "compressedBlob");
    if constexpr (TransferFunction::IsReading())
    {
        if (!blob.platforms.empty())
            DecompressPlatformSlice(blob, FindCompilerPlatformIndex(GetRendererForSlices(), blob.platforms),
                                    m_ProgramData);
    }
    TRANSFER(m_Dependencies);
    TransferStoredStringMap(transfer, m_NonModifiableTextures, "m_NonModifiableTextures");
    if constexpr (TransferFunction::IsWriting())
    {
        // A copy made at run time has no programs: it names its dependencies itself.
        bool baked = m_ProgramsForWriting != nullptr ? m_ShaderIsBaked : true;
        transfer.Transfer(baked, "m_ShaderIsBaked");
    }
    else
        TRANSFER(m_ShaderIsBaked);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Shader)
