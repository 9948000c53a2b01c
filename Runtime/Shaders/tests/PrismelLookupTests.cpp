// Value lookup order (local sheet, global sheet, builtins, defaults), texture
// fallbacks, the checked texture binding, builtin time values, and the
// default sheet a shader declares.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/DefaultTextureRecords.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/Shaders/PrismelLookup.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/tests/ShaderTestForms.h"

namespace
{
using namespace Prismel;

int32_t Id(const char* name)
{
    return ShaderPropertyName::IdFromString(name);
}

class Lookup : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetGfxDevicePointer();
        SetGfxDevice(&device);
    }
    void TearDown() override { SetGfxDevice(m_Previous); }
    Vector4f Builtin(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVector(name, index)) << name;
        return device.GetBuiltinParamValues().vectors[index];
    }

    RecordingGfxDevice device;

private:
    GfxDevice* m_Previous = nullptr;
};

void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

float FloatAt(const ShaderPropertyValueRef& ref)
{
    float v;
    std::memcpy(&v, ref.value, 4);
    return v;
}

TEST_F(Lookup, SourcesInOrder)
{
    ShaderPropertySheet local, global, empty;
    local.SetFloat(Id("_Both"), 0, 1.0f);
    global.SetFloat(Id("_Both"), 0, 2.0f);
    global.SetFloat(Id("_GlobalOnly"), 0, 3.0f);
    local.SetBuffer(Id("_Buf"), 0, 0);
    global.SetBuffer(Id("_Buf"), 42, 0);

    ShaderPropertyValueRef r = LookupFloat(&local, &global, Id("_Both"));
    EXPECT_EQ(kSourceLocal, r.source);
    EXPECT_EQ(1.0f, FloatAt(r));
    EXPECT_EQ(int32_t(local.GetValueOffset(0)), r.location);
    r = LookupFloat(&empty, &global, Id("_GlobalOnly"));
    EXPECT_EQ(kSourceGlobal, r.source);
    EXPECT_EQ(3.0f, FloatAt(r));
    r = LookupBuffer(&local, &global, Id("_Buf"));
    EXPECT_EQ(kSourceGlobal, r.source);
    EXPECT_EQ(42u, *static_cast<const uint32_t*>(r.value));
    r = LookupBuffer(&local, nullptr, Id("_Buf"));
    EXPECT_EQ(kSourceNotFound, r.source);
    EXPECT_EQ(0u, *static_cast<const uint32_t*>(r.value));

    r = LookupMatrix(&local, &global, -1);
    EXPECT_EQ(kSourceNoName, r.source);
    EXPECT_EQ(1.0f, static_cast<const float*>(r.value)[0]);
    EXPECT_EQ(0.0f, static_cast<const float*>(r.value)[1]);
    r = LookupVector(&local, &global, Id("_Absent"));
    EXPECT_EQ(kSourceNotFound, r.source);
    EXPECT_EQ(-1, r.location);
    EXPECT_EQ(1, r.count);

    // A float named by a builtin vector reads its first component.
    SetBuiltinTimeValues(20.0f);
    r = LookupFloat(&local, &global, Id("_Time"));
    EXPECT_EQ(kSourceBuiltin, r.source);
    EXPECT_EQ(1.0f, FloatAt(r));
    // Builtin arrays report their size.
    r = LookupVector(nullptr, nullptr, Id("brume_SHAr"));
    EXPECT_EQ(kSourceBuiltin, r.source);
    EXPECT_GE(r.count, 1);
}

TEST_F(Lookup, TexturesFallBackToDefaults)
{
    ShaderPropertySheet local;
    SerializedTextureProperty declared;
    declared.m_DefaultName = "bump";
    declared.m_TexDim = 4;
    local.AddTextureProperty(Id("_Tex"), &declared);
    local.SetTextureIdentifierOnly(Id("_Tex"), TextureID(5), 2, 0);

    ShaderPropertyValueRef r = LookupTexture(&local, nullptr, Id("_Tex"), 2, false);
    EXPECT_EQ(kSourceLocal, r.source);
    EXPECT_EQ(5, static_cast<const ShaderTextureValue*>(r.value)->textureID);
    EXPECT_EQ(r.value, LookupTexture(&local, nullptr, Id("_Tex"), 1, false).value);

    // A 2D texture does not serve a cube lookup: the default name, then the cube default.
    r = LookupTexture(&local, nullptr, Id("_Tex"), 4, false);
    EXPECT_EQ(kSourceNotFound, r.source);
    EXPECT_EQ(&GetDefaultTextureRecord(4, false), r.value);
    EXPECT_EQ(nullptr, FindTextureInSheet(&local, Id("_Tex"), 4));
    const int bump = int(uint32_t(Id("bump")) & 0x3FFFFFFFu);
    BuiltinTextureEntry& slot = device.GetBuiltinParamValues().textures[bump];
    slot.words[0] = 9;
    slot.words[1] = 4;
    r = LookupTexture(&local, nullptr, Id("_Tex"), 4, false);
    EXPECT_EQ(kSourceBuiltin, r.source);
    EXPECT_EQ(&slot, r.value);
    EXPECT_EQ(&slot, LookupTexture(nullptr, nullptr, Id("bump"), 4, false).value);
    EXPECT_EQ(&GetDefaultTextureRecord(2, true), LookupTexture(nullptr, nullptr, Id("bump"), 2, true).value);
    // Dimensions from shader data beyond the seven records get the empty one.
    r = LookupTexture(nullptr, nullptr, Id("_None"), 127, false);
    EXPECT_EQ(0, static_cast<const ShaderTextureValue*>(r.value)->textureID);
}

TEST_F(Lookup, MultisampleMismatchBindsTheDefault)
{
    SetDefaultTextureID(2, TextureID(31));
    ShaderTextureValue record;
    record.textureID = 5;
    record.dimension = 2;
    record.multisampled = 1;
    CheckedTextureBinding out;
    {
        LogCapture log;
        BindTextureChecked(record, 3, 4, false, out);
        EXPECT_EQ(1u, log.Count("A multisampled texture being bound to a non-multisampled sampler. Disabling in "
                                "order to avoid undefined behavior. Please use Texture2DMS in the shader."));
    }
    EXPECT_EQ(TextureID(31), out.texture);
    EXPECT_EQ(1, out.multisampled);
    EXPECT_EQ(3, out.bindingValue);
    EXPECT_EQ(4, out.samplerIndex);
    BindTextureChecked(record, 3, 4, true, out);
    EXPECT_EQ(TextureID(5), out.texture);
    record.textureID = 0;
    record.multisampled = 0;
    BindTextureChecked(record, 0, 0, false, out);
    EXPECT_EQ(TextureID(31), out.texture);
    ResetDefaultTextures();
}

TEST_F(Lookup, TimeValuesAtZero)
{
    device.GetBuiltinParamValues().dirty = 0;
    SetBuiltinTimeValues(0.0f);
    EXPECT_EQ(1, device.GetBuiltinParamValues().dirty);
    ExpectVector(Builtin("_Time"), 0, 0, 0, 0);
    ExpectVector(Builtin("_SinTime"), 0, 0, 0, 0);
    ExpectVector(Builtin("_CosTime"), 1, 1, 1, 1);
    ExpectVector(Builtin("brume_DeltaTime"), 0.005f, 200, 0.005f, 200);
    SetBuiltinTimeValues(4.0f);
    ExpectVector(Builtin("_Time"), 0.2f, 4, 8, 12);
    const Vector4f pi = Builtin("_PiTime");
    EXPECT_NEAR(pi.x, 4.0f - 3.1415927f, 1e-5f);
    EXPECT_NEAR(pi.w, 16.0f - 5 * 3.1415927f, 1e-5f);
}

TEST(DefaultProperties, DeclaredPropertiesWithTheirDefaults)
{
    SerializedShader form;
    BuildTestForm(form);
    form.m_FallbackName.clear();
    form.m_PropInfo.m_Props.clear();
    struct Declared
    {
        const char* name;
        int32_t type;
        uint32_t flags;
    };
    const Declared declared[] = {
        {"_Color", 0, 0}, {"_HdrColor", 0, 0x10}, {"_GammaHdr", 0, 0x30}, {"_Vec", 1, 0},
        {"_GammaVec", 1, 0x20}, {"_Range", 3, 0}, {"_MainTex", 4, 0}, {"_Other", 9, 0},
    };
    for (const Declared& d : declared)
    {
        SerializedProperty& p = form.m_PropInfo.m_Props.emplace_back();
        p.m_Name = d.name;
        p.m_Type = d.type;
        p.m_Flags = d.flags;
        p.m_DefValue[0] = 0.25f;
        p.m_DefTexture.m_DefaultName = "white";
        p.m_DefTexture.m_TexDim = 2;
    }
    SerializedPass& pass = form.m_SubShaders[0].m_Passes[0];
    pass.m_State.rtBlend[0].srcBlend.name = -1;
    pass.m_State.zWrite.name = Id("_Range");
    pass.m_State.culling.name = Id("_Cull");
    dynamic_array<int32_t> referenced(kMemTempAlloc);
    ParsedShader* parsed = CreateParsedShader(form, referenced, 0, nullptr);
    ASSERT_NE(nullptr, parsed);
    const ShaderPropertySheet& sheet = *parsed->defaultProperties;
    EXPECT_EQ(1, sheet.m_Flags);
    auto tagged = [&](const char* name, int type) {
        const int index = sheet.FindProperty(Id(name), type);
        EXPECT_GE(index, 0) << name;
        return index >= 0 && (sheet.m_Descriptors[size_t(index)] & ShaderPropertySheet::kColorTagBit) != 0;
    };
    EXPECT_TRUE(tagged("_Color", kShaderPropVector));
    EXPECT_FALSE(tagged("_HdrColor", kShaderPropVector));
    EXPECT_TRUE(tagged("_GammaHdr", kShaderPropVector));
    EXPECT_FALSE(tagged("_Vec", kShaderPropVector));
    EXPECT_TRUE(tagged("_GammaVec", kShaderPropVector));
    EXPECT_FALSE(tagged("_Range", kShaderPropFloat));
    EXPECT_FALSE(sheet.HasProperty(Id("_Other")));
    const ShaderTextureValue* texture =
        sheet.GetTextureValue(sheet.FindProperty(Id("_MainTex"), kShaderPropTexture));
    EXPECT_EQ(2, texture->declaredDimension);
    EXPECT_EQ(Id("white"), texture->defaultName);
    EXPECT_TRUE(sheet.HasProperty(Id("_MainTex_ST")));

    ShaderPropertySheet* copy = parsed->CreatePropertySheet(kMemMaterial);
    EXPECT_TRUE(kMemMaterial == copy->GetMemLabel());
    EXPECT_EQ(sheet.GetPropertyCount(), copy->GetPropertyCount());
    EXPECT_EQ(0.25f, copy->GetFloat(copy->FindProperty(Id("_Range"), kShaderPropFloat)));
    copy->Release();
    // State values name _Range (declared) and _Cull (not declared).
    EXPECT_EQ(2u, parsed->stateProperties.size());
    BRUME_DELETE(parsed, kMemShader);
}
} // namespace
