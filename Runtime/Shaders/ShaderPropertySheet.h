#pragma once
// The container of named shader values: floats, vectors, matrices, texture
// records and buffer handles, grouped by type in one names array, a parallel
// array of packed descriptors and one value buffer. Also the pass context that
// rendering hands to pass application, and the global texture values of the
// device's frame-buffer inputs.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTextureValue.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class Texture;
class RenderTexture;
struct SerializedTextureProperty;

// Property types in section order.
enum ShaderPropertyType
{
    kShaderPropFloat = 0,
    kShaderPropVector = 1,
    kShaderPropMatrix = 2,
    kShaderPropTexture = 3,
    kShaderPropBuffer = 4,
};

// A texture given by its binding fields, texel size and decode values.
struct ShaderTextureBinding
{
    TextureID textureID;
    int32_t dimension = 0;
    int32_t vrUsage = 0;
    int32_t multisampled = 0;
    float texelSize[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float hdrDecode[4] = {1.0f, 1.0f, 0.0f, 0.0f};
};

class ShaderPropertySheet : public ThreadSharedObject
{
public:
    // A built-in property name has this bit set and its index in the low 30 bits.
    static constexpr int32_t kBuiltinNameBit = 1 << 30;
    // Descriptor bits 0-19: byte offset of the value; 20-29: element count;
    // 30: a colour given in gamma space; 31: a texture's companion vector.
    static constexpr uint32_t kValueOffsetMask = 0xFFFFF;
    static constexpr uint32_t kElementCountShift = 20;
    static constexpr uint32_t kElementCountMask = 0x3FF;
    static constexpr uint32_t kColorTagBit = 1u << 30;
    static constexpr uint32_t kDerivedBit = 1u << 31;
    static constexpr int kMaxArraySize = 1023;
    // Offsets must fit the descriptor's 20 bits.
    static constexpr size_t kMaxValueBytes = size_t(1) << 20;
    // Value sizes of the five sections.
    static constexpr int kSectionElementSize[5] = {4, 16, 64, 36, 4};
    // Add flags.
    static constexpr uint32_t kAddColorTag = 1;

    explicit ShaderPropertySheet(MemLabelId label = kMemShader);
    // Deep copies into arrays of the given label.
    ShaderPropertySheet(MemLabelId label, const ShaderPropertySheet& source);
    ShaderPropertySheet(const ShaderPropertySheet& source) : ShaderPropertySheet(source.GetMemLabel(), source) {}
    // Keeps this sheet's label and reuses its capacity.
    ShaderPropertySheet& operator=(const ShaderPropertySheet& source);
    ~ShaderPropertySheet() override;

    // Returns a sheet this caller alone holds: the same sheet when its count is
    // 1, else a copy (the caller's reference to the shared one is released).
    static ShaderPropertySheet* Unshare(ShaderPropertySheet* sheet);

    virtual ShaderPropertySheet* GetSheet() { return this; }
    virtual int GetPendingAdditionCount() const { return 0; }

    // ---- lookups
    int FindProperty(int32_t name, int type) const;
    int FindValueOffset(int32_t name, int type) const;
    bool HasProperty(int32_t name) const;
    size_t GetPropertyCount() const { return m_Names.size(); }
    int GetSectionStart(int type) const { return m_Offsets[type]; }
    int GetSectionEnd(int type) const { return m_Offsets[type + 1]; }
    uint32_t GetValueOffset(int index) const { return m_Descriptors[size_t(index)] & kValueOffsetMask; }
    const uint8_t* GetValuePointer(int index) const { return m_Values.data() + GetValueOffset(index); }
    int GetElementCount(int index) const
    {
        return int((m_Descriptors[size_t(index)] >> kElementCountShift) & kElementCountMask);
    }
    const ShaderTextureValue* GetTextureValue(int index) const
    {
        return reinterpret_cast<const ShaderTextureValue*>(GetValuePointer(index));
    }

    // ---- adding; -1 (and an error) past 1023 elements or 1 MiB of values
    int AddNewProperty(int32_t name, int type, int count);
    int GetOrAddProperty(int32_t name, int type, int count);

    // ---- plain values
    void SetFloat(int32_t name, uint32_t flags, float value);
    void SetVector(int32_t name, const Vector4f& value, uint32_t flags);
    // False (an error) for a component outside 0-3.
    bool SetVectorComponent(int32_t name, int component, const Vector4f& fallback, uint32_t flags, float value);
    void SetMatrix(int32_t name, const float values[16], uint32_t flags);
    int SetBuffer(int32_t name, uint32_t handle, uint32_t flags);
    int SetArray(int32_t name, int type, const void* source, int count);
    float GetFloat(int index) const;
    Vector4f GetVector(int index) const;

    // ---- textures
    int GetOrAddTextureProperty(int32_t name);
    int AddTextureProperty(int32_t name, const SerializedTextureProperty* defaultTexture);
    void SetTexture(int32_t name, const Texture* texture);
    void SetTextureDataSize(int32_t name, const Texture* texture);
    void SetRenderTextureSecondary(int32_t name, const RenderTexture* texture);
    void SetTextureBinding(int32_t name, const ShaderTextureBinding* binding);
    void SetTextureByIdentifier(int32_t name, TextureID texture, int width, int height, float texelWidth,
                                float texelHeight);
    void SetTextureIdentifierOnly(int32_t name, TextureID texture, int dimension, int vrUsage);
    void SetTextureRecord(int32_t name, const ShaderTextureValue& record);
    void SetTextureWithScaleOffset(int32_t name, const Texture* texture, const float scale[2], const float offset[2]);
    void SetTextureWithScaleOffsetDataSize(int32_t name, const Texture* texture, const float scale[2],
                                           const float offset[2]);
    void SetTextureScaleOffset(int32_t name, const float scale[2], const float offset[2]);
    // False (an error) for a component outside 0-3.
    bool SetTextureScaleOffsetComponent(int32_t name, int component, float value);
    void ClearTextureReferences(TextureID texture);
    void CopyVectorFrom(const ShaderPropertySheet& source, int sourceIndex);
    void CopyTextureFrom(int32_t name, const ShaderPropertySheet& source);

    // ---- whole sheet
    void Clear(bool keepMemory);
    void ReserveProperties(size_t count);
    void ReserveValueBytes(size_t count);
    uint32_t ComputeHash();
    uint32_t GetContentHash() const { return m_ContentHash; }
    uint32_t GetLayoutHash() const { return m_LayoutHash; }

    // The flat form handed to the render thread: six section offsets, names,
    // descriptors, value bytes, content hash, layout hash.
    size_t GetFlatSize() const;
    void WriteFlat(void* destination) const;
    // Borrows the block (nothing copied, nothing freed by this sheet); false
    // and an empty sheet when the block is malformed.
    bool ReadFlat(const void* block, size_t size);

    // Properties of type t occupy the indices m_Offsets[t] .. m_Offsets[t + 1] - 1.
    int32_t m_Offsets[6] = {};
    dynamic_array<int32_t> m_Names;
    dynamic_array<uint32_t> m_Descriptors;
    dynamic_array<uint8_t> m_Values;
    uint32_t m_ContentHash = 0;
    uint32_t m_LayoutHash = 0;
    uint8_t m_Flags = 0;

private:
    enum Companion
    {
        kScaleOffset = 0,
        kTexelSize = 1,
        kHDR = 2,
    };
    void SetColorTag(int index, uint32_t flags);
    bool IsColorTagged(int index) const { return (m_Descriptors[size_t(index)] & kColorTagBit) != 0; }
    uint8_t* MutableValue(int index) { return m_Values.data() + GetValueOffset(index); }
    ShaderTextureValue ReadTexture(int valueOffset) const;
    void WriteTexture(int valueOffset, const ShaderTextureValue& record);
    // Finds or creates the companion vector and writes its four floats.
    void WriteCompanion(int32_t name, int valueOffset, Companion which, const float values[4]);
    void BindTexture(int32_t name, const Texture* texture, bool dataSize);
    void BindNone(int valueOffset, int32_t name);
    void CopyFrom(const ShaderPropertySheet& source);
};

namespace Prismel
{
// Declared dimension and default texture name of a texture property the
// shader declares; the other fields stay as the caller set them.
void InitTextureDefaultRecord(ShaderTextureValue& record, const SerializedTextureProperty& property);
class Pass;
} // namespace Prismel

// What pass application reports back.
struct ApplyPassResult
{
    int32_t words[4] = {};
};

// The keywords and values rendering hands to pass application.
struct ShaderPassContext
{
    int32_t value = 0;
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties;
    uint8_t setStencil = 1;

    ShaderPassContext() : properties(kMemShader) { properties.m_Flags = 1; }

    // Applies the pass with the item's keywords ORed into the context's for
    // the call; the context's keywords are restored afterwards.
    static int ApplyPassWithKeywords(const ShaderKeywordSet& itemKeywords, ShaderPassContext& context,
                                     Prismel::Pass& pass, const ShaderPropertySheet* localSheet,
                                     ApplyPassResult* result);
};

// The global keywords and values; created by graphics initialisation (or on
// first use) and destroyed by graphics shutdown.
ShaderPassContext& GetGlobalShaderPassContext();
void DestroyGlobalShaderPassContext();

// The device's frame-buffer input textures (set on the thread that begins
// render passes).
void SetGlobalShaderTexture(int32_t nameID, TextureID texture);
TextureID GetGlobalShaderTexture(int32_t nameID);

struct BuiltinShaderValueBlock;

// A value found by a two-sheet lookup: where it lies, how many elements are
// available, and where it came from.
struct ShaderPropertyValue
{
    enum SourceKind
    {
        kNotFound = 0,
        kFirstSheet = 1,
        kSecondSheet = 2,
        kBuiltin = 3,
        kDeferred = 4,
    };
    const uint8_t* data = nullptr;
    int32_t sourceIndex = -1;
    int32_t available = 0;
    int32_t sourceKind = kNotFound;
};

// Looks a name up in the first sheet, then the second (either may be null);
// built-in identifiers resolve to the device's built-in values.
namespace PropertySheetPair
{
ShaderPropertyValue FindFloat(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t nameID,
                              const BuiltinShaderValueBlock* builtins);
ShaderPropertyValue FindVector(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t nameID,
                               const BuiltinShaderValueBlock* builtins);
ShaderPropertyValue FindMatrix(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t nameID,
                               const BuiltinShaderValueBlock* builtins);
ShaderPropertyValue FindTexture(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t nameID,
                                const BuiltinShaderValueBlock* builtins);
ShaderPropertyValue FindBuffer(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t nameID);
} // namespace PropertySheetPair

// The device texture binding of a texture value (16 bytes).
void MakeTextureBinding(const ShaderPropertyValue& texture, int32_t index, int32_t samplerIndex, int32_t dimension,
                        GfxTextureParam& out);
