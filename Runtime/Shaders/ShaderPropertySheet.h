#pragma once
// Seam until the shader property sheet lands: the stored layout that readers
// of a sheet's values walk, the one-sheet lookups the device's value stream
// needs, and the global texture values. The real class replaces this file.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Property types in section order.
enum ShaderPropertyType
{
    kShaderPropFloat = 0,
    kShaderPropVector = 1,
    kShaderPropMatrix = 2,
    kShaderPropTexture = 3,
    kShaderPropBuffer = 4,
};

class ShaderPropertySheet
{
public:
    // A built-in property name has this bit set and its index in the low 30 bits.
    static constexpr int32_t kBuiltinNameBit = 1 << 30;
    // Descriptor bits 0-19: byte offset of the value in m_Values.
    static constexpr uint32_t kValueOffsetMask = 0xFFFFF;

    // Properties of type t occupy the indices m_Offsets[t] .. m_Offsets[t + 1] - 1.
    int32_t m_Offsets[6] = {};
    dynamic_array<int32_t> m_Names;
    dynamic_array<uint32_t> m_Descriptors;
    dynamic_array<uint8_t> m_Values;

    // Descriptor bits 20-29: element count.
    static constexpr uint32_t kElementCountShift = 20;
    static constexpr uint32_t kElementCountMask = 0x3FF;
    // Element sizes of the five sections.
    static constexpr int kSectionElementSize[5] = {4, 16, 64, 36, 4};

    // Index of the property with that name inside the section, or -1.
    int FindInSection(int32_t nameID, int section) const;
    // The texture identifier stored for a texture property; invalid when absent.
    TextureID FindTexture(int32_t nameID) const;
    // Appends or replaces a texture property (section 3).
    void SetTexture(int32_t nameID, TextureID texture);
    int GetSectionStart(int section) const { return m_Offsets[section]; }
    int GetSectionEnd(int section) const { return m_Offsets[section + 1]; }
    const uint8_t* GetValuePointer(int index) const
    {
        return m_Values.data() + (m_Descriptors[index] & kValueOffsetMask);
    }
    int GetElementCount(int index) const
    {
        return int((m_Descriptors[index] >> kElementCountShift) & kElementCountMask);
    }

    // The flat form that crosses to the render thread: counts, section
    // offsets, names, descriptors, then the value bytes.
    size_t GetPropertyCount() const { return m_Names.size(); }
    size_t GetSerializedSize() const;
    void Serialize(void* destination) const;
    // Rebuilds a sheet from a serialised block; false (and the sheet left
    // empty) when the block is malformed.
    bool Deserialize(const void* data, size_t size);
};

// The global property sheet's textures (frame-buffer inputs and the like).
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
