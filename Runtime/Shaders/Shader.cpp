#include "Runtime/Shaders/Shader.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/SerializedShader.h"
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

Shader::Shader(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_ShaderName(kMemString), m_ProgramData(kMemDynamicArray)
{
    m_ParsedForm = BRUME_NEW_ALIGNED(SerializedShader, kMemShader, 16)();
}

Shader::~Shader()
{
    ReleaseParsedForm();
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
