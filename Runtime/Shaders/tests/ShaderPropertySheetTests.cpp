#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
int32_t Id(const char* name)
{
    return ShaderPropertyName::IdFromString(name);
}

// Sets the project's colour space for the test's lifetime.
class ColorSpaceScope
{
public:
    explicit ColorSpaceScope(int space)
    {
        s_Space = space;
        SetActiveColorSpaceQuery([] { return s_Space; });
    }
    ~ColorSpaceScope() { SetActiveColorSpaceQuery(nullptr); }

private:
    static inline int s_Space = kGammaColorSpace;
};

class TestTexture : public RenderTexture
{
public:
    TestTexture() : RenderTexture(kMemTexture, kCreateObjectDefault) {}
    int width = 64, height = 32, gpuWidth = 32, gpuHeight = 16, dimension = 2;
    bool memoryless = false, multisampled = false, depthMS = false;
    TextureID fullSize{77};
    TextureID GetFullSizeTextureID() const override { return fullSize; }
    int GetGPUWidth() const override { return gpuWidth; }
    int GetGPUHeight() const override { return gpuHeight; }
    bool IsMemoryless() const override { return memoryless; }
    bool IsMultisampleBound() const override { return multisampled; }
    int GetDataWidth() const override { return width; }
    int GetDataHeight() const override { return height; }
    int GetDimension() const override { return dimension; }
    int GetVRUsage() const override { return 3; }
    bool IsDepthBindableMS() const override { return depthMS; }
};

Vector4f VectorOf(const ShaderPropertySheet& sheet, const char* name)
{
    const int index = sheet.FindProperty(Id(name), kShaderPropVector);
    EXPECT_GE(index, 0) << name;
    Vector4f v(-9, -9, -9, -9);
    if (index >= 0)
        std::memcpy(&v, sheet.GetValuePointer(index), sizeof(v));
    return v;
}

void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

float StoredFloat(const ShaderPropertySheet& sheet, int index)
{
    float v;
    std::memcpy(&v, sheet.GetValuePointer(index), 4);
    return v;
}

const ShaderTextureValue& Record(const ShaderPropertySheet& sheet, const char* name)
{
    const int index = sheet.FindProperty(Id(name), kShaderPropTexture);
    EXPECT_GE(index, 0);
    return *sheet.GetTextureValue(index);
}

TEST(ShaderPropertySheet, PropertiesStayInTheirSectionAndKeepTheirValueOffset)
{
    ShaderPropertySheet sheet;
    sheet.SetFloat(Id("_A"), 0, 1.0f);
    sheet.SetVector(Id("_V"), Vector4f(1, 2, 3, 4), 0);
    const uint32_t vectorOffset = sheet.GetValueOffset(1);
    sheet.SetFloat(Id("_B"), 0, 2.0f);
    EXPECT_EQ(1, sheet.FindProperty(Id("_B"), kShaderPropFloat));
    EXPECT_EQ(2, sheet.FindProperty(Id("_V"), kShaderPropVector));
    EXPECT_EQ(vectorOffset, sheet.GetValueOffset(2));
    ExpectVector(sheet.GetVector(2), 1, 2, 3, 4);
    // The same name may live in two sections; lookups stay inside one.
    sheet.SetBuffer(Id("_A"), 9, 0);
    EXPECT_EQ(0, sheet.FindProperty(Id("_A"), kShaderPropFloat));
    EXPECT_EQ(3, sheet.FindProperty(Id("_A"), kShaderPropBuffer));
    EXPECT_EQ(-1, sheet.FindProperty(Id("_A"), kShaderPropMatrix));
    EXPECT_TRUE(sheet.HasProperty(Id("_V")));
    EXPECT_FALSE(sheet.HasProperty(Id("_Missing")));
    const int32_t offsets[6] = {0, 2, 3, 3, 3, 4};
    EXPECT_EQ(0, std::memcmp(offsets, sheet.m_Offsets, sizeof(offsets)));
}

TEST(ShaderPropertySheet, ColourTaggedValuesConvertInLinearSpaceOnly)
{
    struct Row
    {
        int space;
        float given, stored;
    };
    const Row rows[] = {
        {kLinearColorSpace, 0.5f, 0.21404114f},
        {kLinearColorSpace, 2.0f, 4.5947938f},
        {kLinearColorSpace, 1.0f, 1.0f},
        {kGammaColorSpace, 0.5f, 0.5f},
        {kUninitializedColorSpace, 0.5f, 0.5f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.given);
        ColorSpaceScope space(row.space);
        ShaderPropertySheet sheet;
        sheet.SetFloat(Id("_C"), ShaderPropertySheet::kAddColorTag, row.given);
        EXPECT_FLOAT_EQ(row.stored, StoredFloat(sheet, 0));
        EXPECT_NEAR(row.given, sheet.GetFloat(0), 1e-5f);
    }
    ColorSpaceScope space(kLinearColorSpace);
    ShaderPropertySheet sheet;
    sheet.SetVector(Id("_Color"), Vector4f(0.5f, 0.5f, 1.0f, 0.5f), ShaderPropertySheet::kAddColorTag);
    ExpectVector(VectorOf(sheet, "_Color"), 0.21404114f, 0.21404114f, 1.0f, 0.5f);
    // The tag stays: a later untagged set still converts.
    sheet.SetVector(Id("_Color"), Vector4f(0.5f, 0, 0, 0.5f), 0);
    EXPECT_FLOAT_EQ(0.21404114f, VectorOf(sheet, "_Color").x);
    // One component: a new property starts from the converted fallback; w is never converted.
    ASSERT_TRUE(sheet.SetVectorComponent(Id("_Tint"), 3, Vector4f(0.5f, 0.5f, 0.5f, 0.5f),
                                         ShaderPropertySheet::kAddColorTag, 0.5f));
    ExpectVector(VectorOf(sheet, "_Tint"), 0.5f, 0.5f, 0.5f, 0.5f);
    ASSERT_TRUE(sheet.SetVectorComponent(Id("_Tint2"), 0, Vector4f(0.5f, 0.5f, 0.5f, 0.5f),
                                         ShaderPropertySheet::kAddColorTag, 0.5f));
    ExpectVector(VectorOf(sheet, "_Tint2"), 0.21404114f, 0.21404114f, 0.21404114f, 0.5f);
}

TEST(ShaderPropertySheet, ArraysAreCappedAndLimitsRefuseAdditions)
{
    ShaderPropertySheet sheet;
    LogCapture log;
    std::vector<float> source(2000 * 4, 1.0f);
    const int index = sheet.SetArray(Id("_Big"), kShaderPropVector, source.data(), 2000);
    ASSERT_GE(index, 0);
    EXPECT_EQ(1023, sheet.GetElementCount(index));
    EXPECT_EQ(1u, log.Count("Property (_Big) exceeds maximum allowed array size (2000). Cap to (1023)."));

    std::vector<float> four(4, 2.0f);
    const int small = sheet.SetArray(Id("_Small"), kShaderPropFloat, four.data(), 4);
    const int again = sheet.SetArray(Id("_Small"), kShaderPropFloat, source.data(), 10);
    EXPECT_EQ(small, again);
    EXPECT_EQ(4, sheet.GetElementCount(again));
    EXPECT_EQ(1u, log.Count("Property (_Small) exceeds previous array size (10 vs 4). Cap to previous size."));
    EXPECT_FLOAT_EQ(1.0f, StoredFloat(sheet, again));
    // Count 0 changes nothing; a null source clears.
    const size_t before = sheet.GetPropertyCount();
    EXPECT_EQ(-1, sheet.SetArray(Id("_None"), kShaderPropFloat, four.data(), 0));
    EXPECT_EQ(before, sheet.GetPropertyCount());
    sheet.SetArray(Id("_Small"), kShaderPropFloat, nullptr, 2);
    EXPECT_EQ(0.0f, StoredFloat(sheet, again));

    // The descriptor holds 10 bits of array size and 20 bits of offset.
    log.Clear();
    EXPECT_EQ(-1, sheet.AddNewProperty(Id("_Huge"), kShaderPropFloat, 1024));
    EXPECT_EQ(-1, sheet.AddNewProperty(Id("_Huge"), 7, 1));
    ShaderPropertySheet matrices;
    int added = 0;
    while (matrices.SetArray(Id(("_M" + std::to_string(added)).c_str()), kShaderPropMatrix, nullptr, 1023) >= 0)
        ++added;
    EXPECT_EQ(16, added); // 16 x 65472 bytes fit in 1 MiB, a 17th does not
    EXPECT_LE(matrices.m_Values.size(), ShaderPropertySheet::kMaxValueBytes);
    EXPECT_EQ(16u, matrices.GetPropertyCount());
    EXPECT_GE(log.Count(), 2u);
    matrices.SetFloat(Id("_F"), 0, 1.0f);
    EXPECT_EQ(17u, matrices.GetPropertyCount());
    EXPECT_EQ(16u * 65472u + 4u, matrices.m_Values.size());
    // Components outside 0-3 are refused.
    EXPECT_FALSE(sheet.SetVectorComponent(Id("_V"), 4, Vector4f(0, 0, 0, 0), 0, 1.0f));
    EXPECT_FALSE(sheet.SetTextureScaleOffsetComponent(Id("_T"), -1, 1.0f));
    EXPECT_FALSE(sheet.HasProperty(Id("_V")));
    EXPECT_FALSE(sheet.HasProperty(Id("_T")));
}

TEST(ShaderPropertySheet, TexturesGetCompanionVectors)
{
    ShaderPropertySheet sheet;
    SerializedTextureProperty declared;
    declared.m_DefaultName = "bump";
    declared.m_TexDim = 4;
    sheet.AddTextureProperty(Id("_MainTex"), &declared);
    ExpectVector(VectorOf(sheet, "_MainTex_ST"), 1, 1, 0, 0);
    ExpectVector(VectorOf(sheet, "_MainTex_TexelSize"), 1, 1, 1, 1);
    ExpectVector(VectorOf(sheet, "_MainTex_HDR"), 1, 1, 0, 0);
    for (int i = sheet.GetSectionStart(kShaderPropVector); i < sheet.GetSectionEnd(kShaderPropVector); ++i)
        EXPECT_NE(0u, sheet.m_Descriptors[size_t(i)] & ShaderPropertySheet::kDerivedBit);
    const ShaderTextureValue& record = Record(sheet, "_MainTex");
    EXPECT_EQ(4, record.declaredDimension);
    EXPECT_EQ(Id("bump"), record.defaultName);
    EXPECT_EQ(0, record.scaleOffsetIndex);
    EXPECT_EQ(1, record.texelSizeIndex);
    EXPECT_EQ(2, record.hdrIndex);

    // Binding a 2D texture to the cube property logs and still stores it.
    LogCapture log;
    TestTexture texture;
    texture.m_TextureID = TextureID(5);
    texture.m_TexelSizeX = 1.0f / 32;
    texture.m_TexelSizeY = 1.0f / 16;
    sheet.SetTexture(Id("_MainTex"), &texture);
    EXPECT_EQ(1u, log.Count("Error assigning 2D texture to cubemap texture property '_MainTex': Dimensions must match"));
    EXPECT_EQ(5, Record(sheet, "_MainTex").textureID);
    EXPECT_EQ(2, Record(sheet, "_MainTex").dimension);
    EXPECT_EQ(3, Record(sheet, "_MainTex").vrUsage);
    ExpectVector(VectorOf(sheet, "_MainTex_TexelSize"), 1.0f / 32, 1.0f / 16, 32, 16);
}

TEST(ShaderPropertySheet, TextureBindingVariants)
{
    TestTexture texture;
    texture.m_TextureID = TextureID(5);
    texture.m_LightmapFormat = 2;
    texture.m_ColorSpace = 1;
    {
        ColorSpaceScope space(kLinearColorSpace);
        ShaderPropertySheet sheet;
        sheet.SetTextureDataSize(Id("_T"), &texture);
        EXPECT_EQ(77, Record(sheet, "_T").textureID);
        ExpectVector(VectorOf(sheet, "_T_TexelSize"), 1, 1, 64, 32);
        ExpectVector(VectorOf(sheet, "_T_HDR"), 34.493244f, 2.2f, 0, 1);
        // Null and memoryless textures bind none.
        texture.memoryless = true;
        sheet.SetTexture(Id("_T"), &texture);
        EXPECT_EQ(0, Record(sheet, "_T").textureID);
        EXPECT_EQ(0, Record(sheet, "_T").dimension);
        ExpectVector(VectorOf(sheet, "_T_TexelSize"), 1, 1, 1, 1);
        ExpectVector(VectorOf(sheet, "_T_HDR"), 1, 1, 0, 0);
        texture.memoryless = false;
    }
    ShaderPropertySheet sheet; // gamma space: the texture's colour space does not count
    sheet.SetTexture(Id("_T"), &texture);
    ExpectVector(VectorOf(sheet, "_T_HDR"), 5, 1, 0, 1);
    texture.multisampled = true;
    sheet.SetTexture(Id("_T"), &texture);
    EXPECT_EQ(1, Record(sheet, "_T").multisampled);

    texture.secondaryTextureID = TextureID(9);
    texture.depthMS = true;
    sheet.SetRenderTextureSecondary(Id("_Depth"), &texture);
    EXPECT_EQ(9, Record(sheet, "_Depth").textureID);
    EXPECT_EQ(1, Record(sheet, "_Depth").multisampled);
    texture.secondaryTextureID = TextureID();
    sheet.SetRenderTextureSecondary(Id("_Depth"), &texture);
    EXPECT_EQ(0, Record(sheet, "_Depth").textureID);

    sheet.SetTextureByIdentifier(Id("_Id"), TextureID(12), 128, 64, 1.0f / 128, 1.0f / 64);
    EXPECT_EQ(12, Record(sheet, "_Id").textureID);
    EXPECT_EQ(2, Record(sheet, "_Id").dimension);
    ExpectVector(VectorOf(sheet, "_Id_TexelSize"), 1.0f / 128, 1.0f / 64, 128, 64);

    ShaderTextureBinding binding;
    binding.textureID = TextureID(14);
    binding.dimension = 4;
    binding.hdrDecode[0] = 3.0f;
    sheet.SetTextureBinding(Id("_B"), &binding);
    EXPECT_EQ(4, Record(sheet, "_B").dimension);
    ExpectVector(VectorOf(sheet, "_B_HDR"), 3, 1, 0, 0);

    // Identifier only: no companions for a new property.
    sheet.SetTextureIdentifierOnly(Id("_Only"), TextureID(15), 3, 1);
    EXPECT_EQ(15, Record(sheet, "_Only").textureID);
    EXPECT_EQ(-1, Record(sheet, "_Only").scaleOffsetIndex);
    EXPECT_FALSE(sheet.HasProperty(Id("_Only_ST")));

    // Destroying texture 12 clears every reference to it.
    sheet.SetTextureIdentifierOnly(Id("_Only"), TextureID(12), 2, 0);
    sheet.ClearTextureReferences(TextureID(12));
    EXPECT_EQ(0, Record(sheet, "_Id").textureID);
    EXPECT_EQ(0, Record(sheet, "_Only").textureID);
    EXPECT_EQ(5, Record(sheet, "_T").textureID);
}

TEST(ShaderPropertySheet, ScaleAndOffsetSnap)
{
    struct Row
    {
        float sx, sy, ox, oy;
        Vector4f stored;
    };
    const Row rows[] = {
        {1.0000005f, 1.0f, 0.0f, 0.0000002f, Vector4f(1, 1, 0, 0)},
        {1.0000005f, 2.0f, 0.0f, 0.0f, Vector4f(1.0000005f, 2, 0, 0)},
        {3.0f, 3.0f, 0.0000002f, 0.5f, Vector4f(3, 3, 0.0000002f, 0.5f)},
    };
    for (const Row& row : rows)
    {
        ShaderPropertySheet sheet;
        const float scale[2] = {row.sx, row.sy}, offset[2] = {row.ox, row.oy};
        sheet.SetTextureScaleOffset(Id("_T"), scale, offset);
        const Vector4f v = VectorOf(sheet, "_T_ST");
        EXPECT_EQ(row.stored.x, v.x);
        EXPECT_EQ(row.stored.y, v.y);
        EXPECT_EQ(row.stored.z, v.z);
        EXPECT_EQ(row.stored.w, v.w);
    }
    ShaderPropertySheet sheet;
    ASSERT_TRUE(sheet.SetTextureScaleOffsetComponent(Id("_T"), 2, 0.25f));
    ExpectVector(VectorOf(sheet, "_T_ST"), 1, 1, 0.25f, 0);
    ASSERT_TRUE(sheet.SetTextureScaleOffsetComponent(Id("_T"), 1, 1.0000001f));
    EXPECT_EQ(1.0f, VectorOf(sheet, "_T_ST").y);
    // A whole record carrying foreign companion indices does not write outside the vectors.
    ShaderTextureValue foreign;
    foreign.scaleOffsetIndex = 40;
    sheet.SetTextureRecord(Id("_T"), foreign);
    const float scale[2] = {2, 2}, offset[2] = {0, 0};
    sheet.SetTextureScaleOffset(Id("_T"), scale, offset);
    ExpectVector(VectorOf(sheet, "_T_ST"), 2, 2, 0, 0);
}

TEST(ShaderPropertySheet, CopiesBetweenSheets)
{
    ColorSpaceScope space(kLinearColorSpace);
    ShaderPropertySheet source;
    TestTexture texture;
    texture.m_TextureID = TextureID(5);
    const float scale[2] = {2, 3}, offset[2] = {0.5f, 0};
    source.SetTextureWithScaleOffset(Id("_T"), &texture, scale, offset);
    source.SetVector(Id("_Color"), Vector4f(0.5f, 0.5f, 0.5f, 1), ShaderPropertySheet::kAddColorTag);

    ShaderPropertySheet copy;
    copy.SetFloat(Id("_First"), 0, 1.0f);
    copy.CopyTextureFrom(Id("_T"), source);
    EXPECT_EQ(5, Record(copy, "_T").textureID);
    EXPECT_EQ(-1, Record(copy, "_T").scaleOffsetIndex);
    ExpectVector(VectorOf(copy, "_T_ST"), 2, 3, 0.5f, 0);
    const int st = copy.FindProperty(Id("_T_ST"), kShaderPropVector);
    EXPECT_NE(0u, copy.m_Descriptors[size_t(st)] & ShaderPropertySheet::kDerivedBit);
    // The cache is rebuilt by name on the next write.
    const float unit[2] = {1, 1}, none[2] = {0, 0};
    copy.SetTextureScaleOffset(Id("_T"), unit, none);
    ExpectVector(VectorOf(copy, "_T_ST"), 1, 1, 0, 0);
    EXPECT_EQ(1, copy.GetSectionEnd(kShaderPropTexture) - copy.GetSectionStart(kShaderPropTexture));

    // Without the source property nothing is copied.
    const size_t count = copy.GetPropertyCount();
    copy.CopyTextureFrom(Id("_Absent"), source);
    EXPECT_EQ(count, copy.GetPropertyCount());

    // A stored colour is copied as it stands, also onto a tagged property.
    copy.SetVector(Id("_Color"), Vector4f(0, 0, 0, 0), ShaderPropertySheet::kAddColorTag);
    copy.CopyVectorFrom(source, source.FindProperty(Id("_Color"), kShaderPropVector));
    ExpectVector(VectorOf(copy, "_Color"), 0.21404114f, 0.21404114f, 0.21404114f, 1);
    EXPECT_NEAR(0.5f, copy.GetVector(copy.FindProperty(Id("_Color"), kShaderPropVector)).x, 1e-5f);
}

TEST(ShaderPropertySheet, HashesCopiesAndSharing)
{
    ShaderPropertySheet a, b;
    EXPECT_EQ(0u, a.ComputeHash());
    for (ShaderPropertySheet* s : {&a, &b})
    {
        s->SetFloat(Id("_F"), 0, 1.0f);
        s->SetVector(Id("_V"), Vector4f(1, 2, 3, 4), 0);
        s->m_Flags = 1;
    }
    EXPECT_EQ(a.ComputeHash(), b.ComputeHash());
    EXPECT_EQ(a.GetLayoutHash(), b.GetLayoutHash());
    b.SetFloat(Id("_F"), 0, 2.0f);
    EXPECT_NE(a.ComputeHash(), b.ComputeHash());
    EXPECT_EQ(a.GetLayoutHash(), b.GetLayoutHash());

    ShaderPropertySheet copy(kMemMaterial, a);
    EXPECT_TRUE(kMemMaterial == copy.m_Values.get_memory_label());
    EXPECT_EQ(a.GetContentHash(), copy.GetContentHash());
    EXPECT_EQ(1, copy.m_Flags);
    copy = b;
    EXPECT_TRUE(kMemMaterial == copy.m_Names.get_memory_label());
    EXPECT_EQ(2.0f, copy.GetFloat(0));

    a.Clear(true);
    EXPECT_EQ(0u, a.GetPropertyCount());
    EXPECT_EQ(0u, a.GetContentHash());
    EXPECT_EQ(1, a.m_Flags);
    EXPECT_GT(a.m_Values.capacity(), 0u);

    // A shared sheet is copied before it changes; a sole one is kept.
    ShaderPropertySheet* shared = BRUME_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    shared->SetFloat(Id("_F"), 0, 3.0f);
    shared->AddRef();
    ShaderPropertySheet* mine = ShaderPropertySheet::Unshare(shared);
    ASSERT_NE(mine, shared);
    EXPECT_EQ(1, shared->GetRefCount());
    EXPECT_EQ(3.0f, mine->GetFloat(0));
    EXPECT_EQ(mine, ShaderPropertySheet::Unshare(mine));
    mine->Release();
    shared->Release();
}

std::vector<uint8_t> Flat(const ShaderPropertySheet& sheet)
{
    std::vector<uint8_t> bytes(sheet.GetFlatSize());
    sheet.WriteFlat(bytes.data());
    return bytes;
}

TEST(ShaderPropertySheet, FlatFormIsReadInPlace)
{
    ShaderPropertySheet sheet;
    sheet.SetFloat(Id("_F"), 0, 1.5f);
    sheet.SetTexture(Id("_T"), nullptr);
    sheet.ComputeHash();
    const std::vector<uint8_t> bytes = Flat(sheet);
    EXPECT_EQ(sheet.m_Values.size() + 8 * sheet.GetPropertyCount() + 32, bytes.size());
    {
        ShaderPropertySheet view;
        view.SetFloat(Id("_Old"), 0, 1.0f); // storage it owned is freed first
        ASSERT_TRUE(view.ReadFlat(bytes.data(), bytes.size()));
        EXPECT_FALSE(view.m_Values.owns_data());
        EXPECT_EQ(bytes.data() + 24, reinterpret_cast<const uint8_t*>(view.m_Names.data()));
        EXPECT_EQ(0, std::memcmp(sheet.m_Offsets, view.m_Offsets, sizeof(sheet.m_Offsets)));
        EXPECT_TRUE(std::equal(sheet.m_Names.begin(), sheet.m_Names.end(), view.m_Names.begin()));
        EXPECT_TRUE(std::equal(sheet.m_Descriptors.begin(), sheet.m_Descriptors.end(), view.m_Descriptors.begin()));
        EXPECT_EQ(sheet.m_Values.size(), view.m_Values.size());
        EXPECT_EQ(1.5f, view.GetFloat(0));
        EXPECT_EQ(sheet.GetContentHash(), view.GetContentHash());
        EXPECT_EQ(sheet.GetLayoutHash(), view.GetLayoutHash());
    } // the view frees nothing of the block

    struct Case
    {
        const char* what;
        size_t at; // byte to overwrite (SIZE_MAX: cut the block instead)
        uint32_t word;
    };
    const size_t n = sheet.GetPropertyCount();
    const Case cases[] = {
        {"first offset not 0", 0, 1},
        {"section offsets going back", 8, 0},
        {"count larger than the block", 20, 1000000},
        {"value past the value bytes", 24 + 4 * n, 0xFFFFFu | 1u << ShaderPropertySheet::kElementCountShift},
        {"element count past the value bytes", 24 + 4 * n, 0u | 900u << ShaderPropertySheet::kElementCountShift},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes2 = bytes;
        std::memcpy(bytes2.data() + c.at, &c.word, 4);
        ShaderPropertySheet view;
        EXPECT_FALSE(view.ReadFlat(bytes2.data(), bytes2.size()));
        EXPECT_EQ(0u, view.GetPropertyCount());
    }
    ShaderPropertySheet view;
    EXPECT_FALSE(view.ReadFlat(bytes.data(), 31));
}

TEST(ShaderPassContext, ItemKeywordsApplyForOneCallOnly)
{
    ShaderPassContext& global = GetGlobalShaderPassContext();
    EXPECT_EQ(1, global.properties.m_Flags);
    EXPECT_EQ(1, global.setStencil);
    global.keywords.Enable(3);
    ShaderKeywordSet item;
    item.Enable(40);
    Prismel::Pass* pass = BRUME_NEW(Prismel::Pass, kMemShader)(Prismel::Pass::kNormal);
    ApplyPassResult result;
    result.words[0] = 7;
    // Pass application is not there yet: the call fails and reports a zeroed result.
    EXPECT_EQ(-1, ShaderPassContext::ApplyPassWithKeywords(item, global, *pass, nullptr, &result));
    EXPECT_EQ(0, result.words[0]);
    pass->Release();
    EXPECT_TRUE(global.keywords.IsEnabled(3));
    EXPECT_FALSE(global.keywords.IsEnabled(40));
    ShaderPassContext copy = global;
    EXPECT_TRUE(copy.keywords.IsEnabled(3));
    DestroyGlobalShaderPassContext();
    EXPECT_FALSE(GetGlobalShaderPassContext().keywords.IsEnabled(3));
    DestroyGlobalShaderPassContext();
}
} // namespace
