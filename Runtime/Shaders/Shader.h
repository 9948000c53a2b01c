#pragma once
// Shader (class id 48): one shader asset. A read leaves it holding its stored
// description (SerializedShader) and the decompressed program data of the
// running device's shader platform; both are released once the runtime form
// (Prismel::ParsedShader) is built. A shader whose runtime form cannot be
// built shares the error shader's ("Internal-ErrorShader.shader").
#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Shaders/ShaderBatching.h"

struct SerializedShader;
class ShaderPropertySheet;
namespace Prismel
{
class ParsedShader;
class Pass;
} // namespace Prismel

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

    void AfterLoadThreaded() override;
    void AfterLoad(AfterLoadMode mode) override;
    void PrepareForDestroy() override;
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

    // --- the runtime form --------------------------------------------------
    Prismel::ParsedShader* GetParsedShader() const { return m_ParsedShader; }
    // Scans the parsed shader's programs for batching (their records and the
    // shader's results); false, changing nothing, without a parsed shader.
    bool AnalyseBatching();
    const ShaderBatchingInfo& GetBatchingInfo() const { return m_Batching; }
    // Its runtime form is its own (not the error shader's).
    bool IsSupported() const;
    // A new sheet (with that label) holding the declared properties' defaults;
    // empty without a runtime form.
    ShaderPropertySheet* MakePropertySheet(MemLabelId label) const;
    // Builds the runtime form from the description (which is then released);
    // without a usable one the shader shares the error shader's.
    void Parse();
    void ParseIfNeeded();
    // Chooses the active subshader and finds the first shadow-caster pass.
    void RefreshPassCache();
    Prismel::Pass* GetShadowCasterPass(int& passIndex) const
    {
        passIndex = m_ShadowCasterPassIndex;
        return m_ShadowCasterPass;
    }
    int GetActiveSubShaderIndex() const;
    // The first subshader whose tag has that value; -1 when none.
    int FindSubShaderWithTag(int32_t tag, int32_t value) const;
    void SetMaximumLOD(int32_t lod);

    // The error shader, loaded from the built-in resources on first use (null when missing).
    static Shader* GetDefault();
    static Shader* GetDefaultIfLoaded();
    static Shader* GetClearShader();
    static Prismel::ParsedShader* GetDefaultParsedShader();
    static void UnloadDefaultParsedShader();
    // Player shutdown: the default runtime form, the tag names, the clear shader.
    static void UnloadDefaultShaders();
    // Render code asks for a shader to fall to the error shader, or to have
    // its subshaders checked again; HandleDeferredErrors works both lists off
    // (re-checks first).
    static void DeferDropParsedShader(const Shader* shader);
    static void DeferRecheckSubShaders(const Shader* shader);
    static void HandleDeferredErrors();

    // For the asset writer of the tools: the programs a write stores with a
    // held description (a loaded shader writes none).
    void SetProgramsForWriting(const ShaderProgramBlob* blob) { m_ProgramsForWriting = blob; }

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    // The renderer whose platform slice a read keeps.
    static int32_t GetRendererForSlices();
    void ReleaseParsedForm();

    void DropParsedShader();

    Prismel::ParsedShader* m_ParsedShader = nullptr;
    Prismel::Pass* m_ShadowCasterPass = nullptr;
    int32_t m_ShadowCasterPassIndex = 0;
    bool m_NeedsParse = false;
    core::string m_ShaderName;
    dynamic_array<uint8_t> m_ProgramData;
    dynamic_array<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    SerializedShader* m_ParsedForm = nullptr;
    dynamic_array<ShaderNonModifiableTexture> m_NonModifiableTextures;
    const ShaderProgramBlob* m_ProgramsForWriting = nullptr;
    ShaderBatchingInfo m_Batching;
};
