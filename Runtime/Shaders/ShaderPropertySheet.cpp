#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <xxhash.h>

#include "Runtime/Camera/TextureBindingAssign.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureDecodeValues.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
constexpr uint32_t kHashSeed = 0x8F37154Bu;
constexpr float kSnapEpsilon = 0.000001f;
const float kNoTexelSize[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kNoDecode[4] = {1.0f, 1.0f, 0.0f, 0.0f};
const char* const kCompanionSuffix[3] = {"_ST", "_TexelSize", "_HDR"};

bool IsLinearColorSpace()
{
    return PlayerSettingsActiveColorSpace() == kLinearColorSpace;
}

int ValueSize(int type)
{
    return type >= 0 && type <= kShaderPropBuffer ? ShaderPropertySheet::kSectionElementSize[type] : 0;
}

int32_t& CompanionIndex(ShaderTextureValue& record, int which)
{
    return which == 0 ? record.scaleOffsetIndex : which == 1 ? record.texelSizeIndex : record.hdrIndex;
}
} // namespace

// ---------------------------------------------------------------- life cycle

ShaderPropertySheet::ShaderPropertySheet(MemLabelId label)
    : ThreadSharedObject(label), m_Names(label), m_Descriptors(label), m_Values(label)
{
}

ShaderPropertySheet::ShaderPropertySheet(MemLabelId label, const ShaderPropertySheet& source)
    : ShaderPropertySheet(label)
{
    CopyFrom(source);
}

ShaderPropertySheet& ShaderPropertySheet::operator=(const ShaderPropertySheet& source)
{
    if (this != &source)
        CopyFrom(source);
    return *this;
}

ShaderPropertySheet::~ShaderPropertySheet() = default;

void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& source)
{
    std::memcpy(m_Offsets, source.m_Offsets, sizeof(m_Offsets));
    m_Names.assign(source.m_Names.begin(), source.m_Names.end());
    m_Descriptors.assign(source.m_Descriptors.begin(), source.m_Descriptors.end());
    m_Values.assign(source.m_Values.begin(), source.m_Values.end());
    m_ContentHash = source.m_ContentHash;
    m_LayoutHash = source.m_LayoutHash;
    m_Flags = source.m_Flags;
}

ShaderPropertySheet* ShaderPropertySheet::Unshare(ShaderPropertySheet* sheet)
{
    if (sheet == nullptr || sheet->GetRefCount() == 1)
        return sheet;
    const MemLabelId label = sheet->GetMemLabel();
    ShaderPropertySheet* copy = BRUME_NEW(ShaderPropertySheet, label)(label, *sheet);
    sheet->Release();
    return copy;
}

// ---------------------------------------------------------------- lookups

int ShaderPropertySheet::FindProperty(int32_t name, int type) const
{
    if (m_Names.empty() || type < 0 || type > kShaderPropBuffer)
        return -1;
    const int end = std::min(m_Offsets[type + 1], int(m_Names.size()));
    for (int i = m_Offsets[type]; i < end; ++i)
        if (m_Names[size_t(i)] == name)
            return i;
    return -1;
}

int ShaderPropertySheet::FindValueOffset(int32_t name, int type) const
{
    const int index = FindProperty(name, type);
    return index < 0 ? -1 : int(GetValueOffset(index));
}

bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    return std::find(m_Names.begin(), m_Names.end(), name) != m_Names.end();
}

// ---------------------------------------------------------------- adding

int ShaderPropertySheet::AddNewProperty(int32_t name, int type, int count)
{
    const int size = ValueSize(type);
    if (size == 0)
        return -1;
    if (count < 1 || count > kMaxArraySize)
    {
        LOG_ERROR("Property (%s) has an array size of %d; a sheet holds 1 to %d elements.",
                  ShaderPropertyName::GetName(name), count, kMaxArraySize);
        return -1;
    }
    const size_t offset = m_Values.size();
    if (offset + size_t(count) * size_t(size) > kMaxValueBytes)
    {
        LOG_ERROR("Property (%s) does not fit: a sheet holds at most %d bytes of values.",
                  ShaderPropertyName::GetName(name), int(kMaxValueBytes));
        return -1;
    }
    const int pos = m_Offsets[type + 1];
    for (int t = type + 1; t < 6; ++t)
        ++m_Offsets[t];
    m_Names.insert(m_Names.begin() + pos, name);
    m_Descriptors.insert(m_Descriptors.begin() + pos, uint32_t(offset) | (uint32_t(count) << kElementCountShift));
    m_Values.resize_uninitialized(offset + size_t(count) * size_t(size));
    return pos;
}

int ShaderPropertySheet::GetOrAddProperty(int32_t name, int type, int count)
{
    const int index = FindProperty(name, type);
    return index >= 0 ? index : AddNewProperty(name, type, count);
}

void ShaderPropertySheet::SetColorTag(int index, uint32_t flags)
{
    if (flags & kAddColorTag)
        m_Descriptors[size_t(index)] |= kColorTagBit;
}

// ---------------------------------------------------------------- plain values

void ShaderPropertySheet::SetFloat(int32_t name, uint32_t flags, float value)
{
    const int index = GetOrAddProperty(name, kShaderPropFloat, 1);
    if (index < 0)
        return;
    SetColorTag(index, flags);
    if (IsColorTagged(index) && IsLinearColorSpace())
        value = GammaToLinearSpace(value);
    std::memcpy(MutableValue(index), &value, sizeof(value));
}

void ShaderPropertySheet::SetVector(int32_t name, const Vector4f& value, uint32_t flags)
{
    const int index = GetOrAddProperty(name, kShaderPropVector, 1);
    if (index < 0)
        return;
    SetColorTag(index, flags);
    Vector4f v = value;
    if (IsColorTagged(index) && IsLinearColorSpace())
    {
        v.x = GammaToLinearSpace(v.x);
        v.y = GammaToLinearSpace(v.y);
        v.z = GammaToLinearSpace(v.z);
    }
    std::memcpy(MutableValue(index), &v, sizeof(v));
}

bool ShaderPropertySheet::SetVectorComponent(int32_t name, int component, const Vector4f& fallback, uint32_t flags,
                                             float value)
{
    if (component < 0 || component > 3)
    {
        LOG_ERROR("Vector component %d of property (%s) does not exist.", component, ShaderPropertyName::GetName(name));
        return false;
    }
    const bool linear = IsLinearColorSpace();
    float current[4];
    const int existing = FindProperty(name, kShaderPropVector);
    if (existing >= 0)
        std::memcpy(current, GetValuePointer(existing), sizeof(current));
    else
    {
        std::memcpy(current, &fallback, sizeof(current));
        if ((flags & kAddColorTag) && linear && component != 3)
            for (int i = 0; i < 3; ++i)
                current[i] = GammaToLinearSpace(current[i]);
    }
    const int index = existing >= 0 ? existing : AddNewProperty(name, kShaderPropVector, 1);
    if (index < 0)
        return false;
    SetColorTag(index, flags);
    if (component != 3 && IsColorTagged(index) && linear)
        value = GammaToLinearSpace(value);
    current[component] = value;
    std::memcpy(MutableValue(index), current, sizeof(current));
    return true;
}

void ShaderPropertySheet::SetMatrix(int32_t name, const float values[16], uint32_t flags)
{
    const int index = GetOrAddProperty(name, kShaderPropMatrix, 1);
    if (index < 0)
        return;
    SetColorTag(index, flags);
    std::memcpy(MutableValue(index), values, 64);
}

int ShaderPropertySheet::SetBuffer(int32_t name, uint32_t handle, uint32_t flags)
{
    const int index = GetOrAddProperty(name, kShaderPropBuffer, 1);
    if (index < 0)
        return -1;
    SetColorTag(index, flags);
    std::memcpy(MutableValue(index), &handle, sizeof(handle));
    return index;
}

int ShaderPropertySheet::SetArray(int32_t name, int type, const void* source, int count)
{
    if (count <= 0 || ValueSize(type) == 0)
        return -1;
    if (count > kMaxArraySize)
    {
        LOG_WARNING("Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).",
                    ShaderPropertyName::GetName(name), count, kMaxArraySize);
        count = kMaxArraySize;
    }
    int index = FindProperty(name, type);
    if (index >= 0)
    {
        const int previous = GetElementCount(index);
        if (previous < count)
        {
            LOG_WARNING("Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.",
                        ShaderPropertyName::GetName(name), count, previous);
            count = previous;
        }
    }
    else
    {
        index = AddNewProperty(name, type, count);
        if (index < 0)
            return -1;
    }
    const size_t bytes = size_t(count) * size_t(ValueSize(type));
    if (source != nullptr)
        std::memcpy(MutableValue(index), source, bytes);
    else
        std::memset(MutableValue(index), 0, bytes);
    return index;
}

float ShaderPropertySheet::GetFloat(int index) const
{
    float value;
    std::memcpy(&value, GetValuePointer(index), sizeof(value));
    if (IsColorTagged(index) && IsLinearColorSpace())
        value = LinearToGammaSpace(value);
    return value;
}

Vector4f ShaderPropertySheet::GetVector(int index) const
{
    Vector4f value;
    std::memcpy(&value, GetValuePointer(index), sizeof(value));
    if (IsColorTagged(index) && IsLinearColorSpace())
    {
        value.x = LinearToGammaSpace(value.x);
        value.y = LinearToGammaSpace(value.y);
        value.z = LinearToGammaSpace(value.z);
    }
    return value;
}

// ---------------------------------------------------------------- textures

ShaderTextureValue ShaderPropertySheet::ReadTexture(int valueOffset) const
{
    ShaderTextureValue record;
    std::memcpy(&record, m_Values.data() + valueOffset, sizeof(record));
    return record;
}

void ShaderPropertySheet::WriteTexture(int valueOffset, const ShaderTextureValue& record)
{
    std::memcpy(m_Values.data() + valueOffset, &record, sizeof(record));
}

int ShaderPropertySheet::GetOrAddTextureProperty(int32_t name)
{
    const int offset = FindValueOffset(name, kShaderPropTexture);
    return offset >= 0 ? offset : AddTextureProperty(name, nullptr);
}

int ShaderPropertySheet::AddTextureProperty(int32_t name, const SerializedTextureProperty* defaultTexture)
{
    const int index = AddNewProperty(name, kShaderPropTexture, 1);
    if (index < 0)
        return -1;
    const int offset = int(GetValueOffset(index));
    ShaderTextureValue record = ShaderTextureValue();
    if (defaultTexture != nullptr)
        Prismel::InitTextureDefaultRecord(record, *defaultTexture);
    WriteTexture(offset, record);
    const float scaleOffset[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    WriteCompanion(name, offset, kScaleOffset, scaleOffset);
    WriteCompanion(name, offset, kTexelSize, kNoTexelSize);
    WriteCompanion(name, offset, kHDR, kNoDecode);
    return offset;
}

void ShaderPropertySheet::WriteCompanion(int32_t name, int valueOffset, Companion which, const float values[4])
{
    ShaderTextureValue record = ReadTexture(valueOffset);
    int32_t& cached = CompanionIndex(record, which);
    // A record written whole may carry indices of another sheet.
    if (cached >= m_Offsets[kShaderPropVector + 1] - m_Offsets[kShaderPropVector])
        cached = -1;
    if (cached < 0)
    {
        core::string companion(ShaderPropertyName::GetName(name));
        companion += kCompanionSuffix[which];
        const int32_t companionName = ShaderPropertyName::IdFromString(companion.c_str());
        const int index = GetOrAddProperty(companionName, kShaderPropVector, 1);
        if (index < 0)
            return;
        m_Descriptors[size_t(index)] |= kDerivedBit;
        cached = index - m_Offsets[kShaderPropVector];
        WriteTexture(valueOffset, record);
    }
    std::memcpy(MutableValue(m_Offsets[kShaderPropVector] + cached), values, 16);
}

void ShaderPropertySheet::BindNone(int valueOffset, int32_t name)
{
    ShaderTextureValue record = ReadTexture(valueOffset);
    AssignTextureBinding(record, TextureID(), 0, 0, 0, name);
    WriteTexture(valueOffset, record);
    WriteCompanion(name, valueOffset, kTexelSize, kNoTexelSize);
    WriteCompanion(name, valueOffset, kHDR, kNoDecode);
}

namespace
{
Vector4f DecodeValuesOf(const Texture& texture)
{
    const bool linear = IsLinearColorSpace() && texture.m_ColorSpace != 0;
    return GetTextureDecodeValues(texture.m_LightmapFormat, linear);
}
} // namespace

void ShaderPropertySheet::BindTexture(int32_t name, const Texture* texture, bool dataSize)
{
    const int offset = GetOrAddTextureProperty(name);
    if (offset < 0)
        return;
    if (texture == nullptr || texture->IsMemoryless())
    {
        BindNone(offset, name);
        return;
    }
    ShaderTextureValue record = ReadTexture(offset);
    const TextureID id = dataSize ? texture->GetFullSizeTextureID() : texture->m_TextureID;
    AssignTextureBinding(record, id, texture->GetDimension(), texture->GetVRUsage(),
                         texture->IsMultisampleBound() ? 1 : 0, name);
    WriteTexture(offset, record);
    const int width = dataSize ? texture->GetDataWidth() : texture->GetGPUWidth();
    const int height = dataSize ? texture->GetDataHeight() : texture->GetGPUHeight();
    const float texelSize[4] = {texture->m_TexelSizeX, texture->m_TexelSizeY, float(width), float(height)};
    WriteCompanion(name, offset, kTexelSize, texelSize);
    const Vector4f decode = DecodeValuesOf(*texture);
    WriteCompanion(name, offset, kHDR, &decode.x);
}

void ShaderPropertySheet::SetTexture(int32_t name, const Texture* texture)
{
    BindTexture(name, texture, false);
}

void ShaderPropertySheet::SetTextureDataSize(int32_t name, const Texture* texture)
{
    BindTexture(name, texture, true);
}

void ShaderPropertySheet::SetRenderTextureSecondary(int32_t name, const RenderTexture* texture)
{
    const int offset = GetOrAddTextureProperty(name);
    if (offset < 0)
        return;
    if (texture == nullptr || !texture->secondaryTextureID.IsValid())
    {
        BindNone(offset, name);
        return;
    }
    ShaderTextureValue record = ReadTexture(offset);
    AssignTextureBinding(record, texture->secondaryTextureID, texture->GetDimension(), texture->GetVRUsage(),
                         texture->IsDepthBindableMS() ? 1 : 0, name);
    WriteTexture(offset, record);
    const float texelSize[4] = {texture->m_TexelSizeX, texture->m_TexelSizeY, float(texture->GetDataWidth()),
                                float(texture->GetDataHeight())};
    WriteCompanion(name, offset, kTexelSize, texelSize);
    const Vector4f decode = DecodeValuesOf(*texture);
    WriteCompanion(name, offset, kHDR, &decode.x);
}

void ShaderPropertySheet::SetTextureBinding(int32_t name, const ShaderTextureBinding* binding)
{
    const int offset = GetOrAddTextureProperty(name);
    if (offset < 0)
        return;
    if (binding == nullptr || !binding->textureID.IsValid())
    {
        BindNone(offset, name);
        return;
    }
    ShaderTextureValue record = ReadTexture(offset);
    AssignTextureBinding(record, binding->textureID, binding->dimension, binding->vrUsage, binding->multisampled,
                         name);
    WriteTexture(offset, record);
    WriteCompanion(name, offset, kTexelSize, binding->texelSize);
    WriteCompanion(name, offset, kHDR, binding->hdrDecode);
}

void ShaderPropertySheet::SetTextureByIdentifier(int32_t name, TextureID texture, int width, int height,
                                                 float texelWidth, float texelHeight)
{
    const int offset = GetOrAddTextureProperty(name);
    if (offset < 0)
        return;
    if (!texture.IsValid())
    {
        BindNone(offset, name);
        return;
    }
    ShaderTextureValue record = ReadTexture(offset);
    AssignTextureBinding(record, texture, 2, 0, 0, name);
    WriteTexture(offset, record);
    const float texelSize[4] = {texelWidth, texelHeight, float(width), float(height)};
    WriteCompanion(name, offset, kTexelSize, texelSize);
    WriteCompanion(name, offset, kHDR, kNoDecode);
}

void ShaderPropertySheet::SetTextureIdentifierOnly(int32_t name, TextureID texture, int dimension, int vrUsage)
{
    int offset = FindValueOffset(name, kShaderPropTexture);
    if (offset < 0)
    {
        const int index = AddNewProperty(name, kShaderPropTexture, 1);
        if (index < 0)
            return;
        offset = int(GetValueOffset(index));
        WriteTexture(offset, ShaderTextureValue());
    }
    ShaderTextureValue record = ReadTexture(offset);
    record.textureID = int32_t(texture.m_ID);
    record.dimension = dimension;
    record.vrUsage = vrUsage;
    record.multisampled = 0;
    WriteTexture(offset, record);
}

void ShaderPropertySheet::SetTextureRecord(int32_t name, const ShaderTextureValue& record)
{
    const int offset = GetOrAddTextureProperty(name);
    if (offset >= 0)
        WriteTexture(offset, record);
}

void ShaderPropertySheet::SetTextureWithScaleOffset(int32_t name, const Texture* texture, const float scale[2],
                                                    const float offset[2])
{
    SetTexture(name, texture);
    SetTextureScaleOffset(name, scale, offset);
}

void ShaderPropertySheet::SetTextureWithScaleOffsetDataSize(int32_t name, const Texture* texture,
                                                            const float scale[2], const float offset[2])
{
    SetTextureDataSize(name, texture);
    SetTextureScaleOffset(name, scale, offset);
}

void ShaderPropertySheet::SetTextureScaleOffset(int32_t name, const float scale[2], const float offset[2])
{
    const int valueOffset = GetOrAddTextureProperty(name);
    if (valueOffset < 0)
        return;
    float st[4] = {scale[0], scale[1], offset[0], offset[1]};
    if (std::fabs(st[0] - 1.0f) <= kSnapEpsilon && std::fabs(st[1] - 1.0f) <= kSnapEpsilon)
        st[0] = st[1] = 1.0f;
    if (std::fabs(st[2]) <= kSnapEpsilon && std::fabs(st[3]) <= kSnapEpsilon)
        st[2] = st[3] = 0.0f;
    WriteCompanion(name, valueOffset, kScaleOffset, st);
}

bool ShaderPropertySheet::SetTextureScaleOffsetComponent(int32_t name, int component, float value)
{
    if (component < 0 || component > 3)
    {
        LOG_ERROR("Scale and offset component %d of texture property (%s) does not exist.", component,
                  ShaderPropertyName::GetName(name));
        return false;
    }
    float st[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    const int valueOffset = FindValueOffset(name, kShaderPropTexture);
    if (valueOffset >= 0)
    {
        const ShaderTextureValue record = ReadTexture(valueOffset);
        if (record.scaleOffsetIndex >= 0 &&
            record.scaleOffsetIndex < m_Offsets[kShaderPropVector + 1] - m_Offsets[kShaderPropVector])
            std::memcpy(st, GetValuePointer(m_Offsets[kShaderPropVector] + record.scaleOffsetIndex), sizeof(st));
    }
    st[component] = value;
    SetTextureScaleOffset(name, st, st + 2);
    return true;
}

void ShaderPropertySheet::ClearTextureReferences(TextureID texture)
{
    for (int i = m_Offsets[kShaderPropTexture]; i < m_Offsets[kShaderPropTexture + 1]; ++i)
    {
        const int offset = int(GetValueOffset(i));
        ShaderTextureValue record = ReadTexture(offset);
        if (record.textureID == int32_t(texture.m_ID))
        {
            record.textureID = 0;
            WriteTexture(offset, record);
        }
    }
}

void ShaderPropertySheet::CopyVectorFrom(const ShaderPropertySheet& source, int sourceIndex)
{
    // The stored value is copied as it stands: converting it again would
    // double a colour conversion the source already made.
    const int index = GetOrAddProperty(source.m_Names[size_t(sourceIndex)], kShaderPropVector, 1);
    if (index < 0)
        return;
    std::memcpy(MutableValue(index), source.GetValuePointer(sourceIndex), 16);
    m_Descriptors[size_t(index)] |= source.m_Descriptors[size_t(sourceIndex)] & (kColorTagBit | kDerivedBit);
}

void ShaderPropertySheet::CopyTextureFrom(int32_t name, const ShaderPropertySheet& source)
{
    const int sourceOffset = source.FindValueOffset(name, kShaderPropTexture);
    if (sourceOffset < 0)
        return;
    const ShaderTextureValue from = source.ReadTexture(sourceOffset);
    int offset = FindValueOffset(name, kShaderPropTexture);
    if (offset < 0)
        offset = AddTextureProperty(name, nullptr);
    if (offset < 0)
        return;
    ShaderTextureValue record = from;
    record.scaleOffsetIndex = record.texelSizeIndex = record.hdrIndex = -1;
    WriteTexture(offset, record);
    const int32_t companions[3] = {from.scaleOffsetIndex, from.texelSizeIndex, from.hdrIndex};
    for (int32_t companion : companions)
        if (companion >= 0 &&
            companion < source.m_Offsets[kShaderPropVector + 1] - source.m_Offsets[kShaderPropVector])
            CopyVectorFrom(source, source.m_Offsets[kShaderPropVector] + companion);
}

// ---------------------------------------------------------------- whole sheet

void ShaderPropertySheet::Clear(bool keepMemory)
{
    std::memset(m_Offsets, 0, sizeof(m_Offsets));
    if (keepMemory && m_Names.owns_data())
    {
        m_Names.clear();
        m_Descriptors.clear();
        m_Values.clear();
    }
    else
    {
        m_Names.clear_dealloc();
        m_Descriptors.clear_dealloc();
        m_Values.clear_dealloc();
    }
    m_ContentHash = 0;
    m_LayoutHash = 0;
}

void ShaderPropertySheet::ReserveProperties(size_t count)
{
    m_Names.reserve(count);
    m_Descriptors.reserve(count);
}

void ShaderPropertySheet::ReserveValueBytes(size_t count)
{
    m_Values.reserve(count);
}

uint32_t ShaderPropertySheet::ComputeHash()
{
    if (m_Names.empty())
    {
        m_ContentHash = m_LayoutHash = 0;
        return 0;
    }
    uint32_t h = XXH32(m_Names.data(), m_Names.size() * sizeof(int32_t), kHashSeed);
    h = XXH32(m_Descriptors.data(), m_Descriptors.size() * sizeof(uint32_t), h);
    m_LayoutHash = h;
    m_ContentHash = XXH32(m_Values.data(), m_Values.size(), h);
    return m_ContentHash;
}

// ---------------------------------------------------------------- flat form

namespace
{
constexpr size_t kFlatHeader = 6 * sizeof(int32_t);
constexpr size_t kFlatTrailer = 2 * sizeof(uint32_t);
} // namespace

size_t ShaderPropertySheet::GetFlatSize() const
{
    return m_Values.size() + 4 * (m_Names.size() + m_Descriptors.size()) + kFlatHeader + kFlatTrailer;
}

void ShaderPropertySheet::WriteFlat(void* destination) const
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    std::memcpy(out, m_Offsets, kFlatHeader);
    out += kFlatHeader;
    const size_t n = m_Names.size();
    if (n != 0)
    {
        std::memcpy(out, m_Names.data(), n * 4);
        std::memcpy(out + n * 4, m_Descriptors.data(), n * 4);
    }
    out += n * 8;
    if (!m_Values.empty())
        std::memcpy(out, m_Values.data(), m_Values.size());
    out += m_Values.size();
    std::memcpy(out, &m_ContentHash, 4);
    std::memcpy(out + 4, &m_LayoutHash, 4);
}

bool ShaderPropertySheet::ReadFlat(const void* block, size_t size)
{
    Clear(false);
    if (block == nullptr || size < kFlatHeader + kFlatTrailer)
        return false;
    uint8_t* in = static_cast<uint8_t*>(const_cast<void*>(block));
    int32_t offsets[6];
    std::memcpy(offsets, in, sizeof(offsets));
    if (offsets[0] != 0)
        return false;
    for (int t = 0; t < 5; ++t)
        if (offsets[t + 1] < offsets[t])
            return false;
    const uint64_t n = uint64_t(offsets[5]);
    if (kFlatHeader + kFlatTrailer + n * 8 > size)
        return false;
    const uint64_t valueBytes = size - kFlatHeader - kFlatTrailer - n * 8;
    uint8_t* names = in + kFlatHeader;
    uint8_t* descriptors = names + n * 4;
    uint8_t* values = descriptors + n * 4;
    // Names and descriptors are read in place: they must be aligned, and every
    // value must lie inside the value bytes.
    if (reinterpret_cast<uintptr_t>(names) % alignof(int32_t) != 0)
        return false;
    for (int t = 0; t < 5; ++t)
        for (int32_t i = offsets[t]; i < offsets[t + 1]; ++i)
        {
            uint32_t d;
            std::memcpy(&d, descriptors + size_t(i) * 4, 4);
            const uint64_t end = uint64_t(d & kValueOffsetMask) +
                                 uint64_t((d >> kElementCountShift) & kElementCountMask) * uint64_t(ValueSize(t));
            if (end > valueBytes)
                return false;
        }
    std::memcpy(m_Offsets, offsets, sizeof(offsets));
    m_Names.assign_external(reinterpret_cast<int32_t*>(names), size_t(n));
    m_Descriptors.assign_external(reinterpret_cast<uint32_t*>(descriptors), size_t(n));
    m_Values.assign_external(values, size_t(valueBytes));
    std::memcpy(&m_ContentHash, values + valueBytes, 4);
    std::memcpy(&m_LayoutHash, values + valueBytes + 4, 4);
    return true;
}

// ---------------------------------------------------------------- defaults of declared textures

void Prismel::InitTextureDefaultRecord(ShaderTextureValue& record, const SerializedTextureProperty& property)
{
    record.textureID = 0;
    record.declaredDimension = property.m_TexDim;
    record.multisampled = 0;
    record.defaultName = ShaderPropertyName::IdFromString(property.m_DefaultName.c_str());
}

// ---------------------------------------------------------------- pass context

namespace Prismel
{
// Stand-in until pass application lands: nothing is applied.
int ApplyPass(Pass& pass, ShaderPassContext& context, const ShaderPropertySheet* localSheet, ApplyPassResult& result);
} // namespace Prismel

int Prismel::ApplyPass(Pass&, ShaderPassContext&, const ShaderPropertySheet*, ApplyPassResult&)
{
    return -1;
}

int ShaderPassContext::ApplyPassWithKeywords(const ShaderKeywordSet& itemKeywords, ShaderPassContext& context,
                                             Prismel::Pass& pass, const ShaderPropertySheet* localSheet,
                                             ApplyPassResult* result)
{
    const ShaderKeywordSet saved = context.keywords;
    context.keywords |= itemKeywords;
    ApplyPassResult applied;
    const int outcome = Prismel::ApplyPass(pass, context, localSheet, applied);
    context.keywords = saved;
    if (result != nullptr)
        *result = applied;
    return outcome;
}

namespace
{
ShaderPassContext* g_GlobalPassContext = nullptr;
} // namespace

ShaderPassContext& GetGlobalShaderPassContext()
{
    if (g_GlobalPassContext == nullptr)
        g_GlobalPassContext = BRUME_NEW(ShaderPassContext, kMemShader)();
    return *g_GlobalPassContext;
}

void DestroyGlobalShaderPassContext()
{
    BRUME_DELETE(g_GlobalPassContext, kMemShader);
    g_GlobalPassContext = nullptr;
}

// ---------------------------------------------------------------- frame-buffer inputs

namespace
{
Mutex g_InputMutex;
ShaderPropertySheet& InputSheet()
{
    static ShaderPropertySheet* s_Sheet = BRUME_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    return *s_Sheet;
}
} // namespace

void SetGlobalShaderTexture(int32_t nameID, TextureID texture)
{
    Mutex::AutoLock lock(g_InputMutex);
    InputSheet().SetTextureIdentifierOnly(nameID, texture, 2, 0);
}

TextureID GetGlobalShaderTexture(int32_t nameID)
{
    Mutex::AutoLock lock(g_InputMutex);
    const ShaderPropertySheet& sheet = InputSheet();
    const int index = sheet.FindProperty(nameID, kShaderPropTexture);
    return index < 0 ? TextureID() : TextureID(uint32_t(sheet.GetTextureValue(index)->textureID));
}

// ---------------------------------------------------------------- two-sheet lookups

namespace
{
ShaderPropertyValue FindInSheets(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t nameID,
                                 int section)
{
    ShaderPropertyValue v;
    const ShaderPropertySheet* sheets[2] = {first, second};
    for (int k = 0; k < 2; ++k)
    {
        if (sheets[k] == nullptr)
            continue;
        const int index = sheets[k]->FindProperty(nameID, section);
        if (index < 0)
            continue;
        v.data = sheets[k]->GetValuePointer(index);
        v.sourceIndex = index;
        v.available = sheets[k]->GetElementCount(index);
        v.sourceKind = k == 0 ? ShaderPropertyValue::kFirstSheet : ShaderPropertyValue::kSecondSheet;
        return v;
    }
    return v;
}

ShaderPropertyValue Builtin(const uint8_t* data, int32_t index, int32_t available)
{
    ShaderPropertyValue v;
    v.data = data;
    v.sourceIndex = index;
    v.available = available;
    v.sourceKind = ShaderPropertyValue::kBuiltin;
    return v;
}
} // namespace

ShaderPropertyValue PropertySheetPair::FindFloat(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                                 int32_t nameID, const BuiltinShaderValueBlock* builtins)
{
    if ((uint32_t(nameID) & kBuiltinTagMask) == kBuiltinVectorTag && nameID != -1 && builtins != nullptr)
    {
        const int index = int(uint32_t(nameID) & 0x3FFFFFFFu);
        if (index < kBuiltinVectorCount)
            return Builtin(reinterpret_cast<const uint8_t*>(&builtins->vectors[index]), index, 1);
    }
    return FindInSheets(first, second, nameID, kShaderPropFloat);
}

ShaderPropertyValue PropertySheetPair::FindVector(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                                  int32_t nameID, const BuiltinShaderValueBlock* builtins)
{
    if ((uint32_t(nameID) & kBuiltinTagMask) == kBuiltinVectorTag && nameID != -1 && builtins != nullptr)
    {
        const int index = int(uint32_t(nameID) & 0x3FFFFFFFu);
        if (index < kBuiltinVectorCount)
            return Builtin(reinterpret_cast<const uint8_t*>(&builtins->vectors[index]), index,
                           kBuiltinVectorCount - index);
    }
    return FindInSheets(first, second, nameID, kShaderPropVector);
}

ShaderPropertyValue PropertySheetPair::FindMatrix(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                                  int32_t nameID, const BuiltinShaderValueBlock* builtins)
{
    if ((uint32_t(nameID) & kBuiltinTagMask) == kBuiltinMatrixTag && builtins != nullptr)
    {
        const int index = int(uint32_t(nameID) & 0x3FFFFFFFu);
        if (index < kBuiltinMatrixCount)
            return Builtin(reinterpret_cast<const uint8_t*>(&builtins->matrices[index]), index,
                           kBuiltinMatrixCount - index);
    }
    return FindInSheets(first, second, nameID, kShaderPropMatrix);
}

ShaderPropertyValue PropertySheetPair::FindTexture(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                                   int32_t nameID, const BuiltinShaderValueBlock* builtins)
{
    if (nameID != -1 && (uint32_t(nameID) & kBuiltinTagMask) == kBuiltinTextureTag && builtins != nullptr)
    {
        const int index = int(uint32_t(nameID) & 0x3FFFFFFFu);
        if (index < kBuiltinTextureCount)
            return Builtin(reinterpret_cast<const uint8_t*>(&builtins->textures[index]), index, 1);
    }
    return FindInSheets(first, second, nameID, kShaderPropTexture);
}

ShaderPropertyValue PropertySheetPair::FindBuffer(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                                  int32_t nameID)
{
    return FindInSheets(first, second, nameID, kShaderPropBuffer);
}

void MakeTextureBinding(const ShaderPropertyValue& texture, int32_t index, int32_t samplerIndex, int32_t dimension,
                        GfxTextureParam& out)
{
    out = GfxTextureParam();
    if (texture.data != nullptr)
        std::memcpy(&out.textureID.m_ID, texture.data, sizeof(out.textureID.m_ID));
    out.bindIndex = index;
    out.samplerIndex = samplerIndex;
    out.dimension = dimension;
}
