#pragma once
// Shader (class id 48): one shader asset. A read leaves it holding its stored
// description (SerializedShader) and the decompressed program data of the
// running device's shader platform; both are released once the runtime form
// is built.
#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"

struct SerializedShader;

// The stored programs of every platform: parallel arrays with one entry per
// slice of the compressed blob.
struct ShaderProgramBlob
{
    dynamic_array<uint32_t> platforms{kMemTempAlloc};
    dynamic_array<uint32_t> offsets{kMemTempAlloc};
    dynamic_array<uint32_t> compressedLengths{kMemTempAlloc};
    dynamic_array<uint32_t> decompressedLengths{kMemTempAlloc};
    dynamic_array<uint8_t> compressedBlob{kMemTempAlloc};
};

// A texture a material may not replace, by property name.
struct ShaderNonModifiableTexture
{
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    core::string first;
    PPtr<Object> second; // stored as "PPtr<Texture>"
};

// The slice index for a renderer id: 0 without a real device (renderer 4) or
// when the platform is missing (an error is logged).
uint32_t FindCompilerPlatformIndex(int32_t renderer, const dynamic_array<uint32_t>& platforms);
// Decompresses slice `index` into `programData`. Entries that disagree, lie
// outside the blob or are zero leave `programData` as it is; a decode that
// fails or comes out short logs an error and leaves it empty. Every length
// is checked before anything is allocated.
void DecompressPlatformSlice(const ShaderProgramBlob& blob, uint32_t index, dynamic_array<uint8_t>& programData);
// Entry `index` of a decompressed slice; false (null, 0) when there is no such
// entry or the directory or the entry leaves the slice.
bool FindProgramEntry(const dynamic_array<uint8_t>& slice, uint32_t index, const uint8_t*& data, uint32_t& size);

class Shader : public NamedObject
{
public:
    explicit Shader(MemLabelId label, ObjectCreationMode mode);
    ~Shader() override;

    const char* GetName() const override { return GetShaderName(); }
    void SetName(const char* name) override;
    // The stored description's name while it is held and not empty, else the object's.
    const char* GetShaderName() const;

    // Null once released.
    SerializedShader* GetParsedForm() { return m_ParsedForm; }
    const dynamic_array<uint8_t>& GetProgramData() const { return m_ProgramData; }
    // Entry `index` of the program data; false (null, 0) when there is no such
    // entry or the directory or the entry leaves the data.
    bool GetSubProgramData(uint32_t index, const uint8_t*& data, uint32_t& size) const;
    const dynamic_array<PPtr<Shader>>& GetDependencies() const { return m_Dependencies; }
    dynamic_array<ShaderNonModifiableTexture>& GetNonModifiableTextures() { return m_NonModifiableTextures; }
    bool IsBaked() const { return m_ShaderIsBaked; }

    // The shader-compiler platform of a renderer id (21: none).
    static uint32_t GetShaderCompilerPlatform(int32_t renderer);

    // For the asset writer of the tools: the programs a write stores with a
    // held description (a loaded shader writes none).
    void SetProgramsForWriting(const ShaderProgramBlob* blob) { m_ProgramsForWriting = blob; }

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    // The renderer whose platform slice a read keeps.
    static int32_t GetRendererForSlices();
    void ReleaseParsedForm();

    core::string m_ShaderName;
    dynamic_array<uint8_t> m_ProgramData;
    dynamic_array<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    SerializedShader* m_ParsedForm = nullptr;
    dynamic_array<ShaderNonModifiableTexture> m_NonModifiableTextures;
    const ShaderProgramBlob* m_ProgramsForWriting = nullptr;
};
