// Shader lookup by name: exact names, hidden duplicates, old built-in names,
// the stored map, and the search for shaders another shader names.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "serialize/tests/SerializeTestUtility.h"

namespace
{
template<class T>
T* Make()
{
    return static_cast<T*>(Object::Produce(TypeOf<T>(), TypeOf<T>(), 0, kMemBaseObject, kCreateObjectDefault));
}

Shader* MakeShader(const char* name)
{
    Shader* shader = Make<Shader>();
    shader->SetName(name);
    return shader;
}

class ScriptMapperTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (Object* object : objects)
            Object::DestroyAndFree(object);
    }
    template<class T>
    T* Keep(T* object)
    {
        objects.push_back(object);
        return object;
    }
    std::vector<Object*> objects;
};

TEST_F(ScriptMapperTest, NamesAndLegacyNames)
{
    ScriptMapper* mapper = Keep(Make<ScriptMapper>());
    Shader* diffuse = Keep(MakeShader("Legacy Shaders/Diffuse"));
    Shader* skybox = Keep(MakeShader("Skybox/Cubemap"));
    mapper->AddShader(diffuse, "Legacy Shaders/Diffuse");
    mapper->AddShader(skybox, "Skybox/Cubemap");
    const struct
    {
        const char* name;
        Shader* found;
    } rows[] = {
        {"Legacy Shaders/Diffuse", diffuse}, {"Diffuse", diffuse},    {" Diffuse", diffuse},
        {"RenderFX/Skybox Cubed", skybox},   {"diffuse", nullptr},    {"legacy shaders/diffuse", nullptr},
        {"Specular", nullptr},               {"", nullptr},
    };
    for (const auto& row : rows)
        EXPECT_EQ(mapper->FindShader(row.name), row.found) << row.name;
    EXPECT_STREQ(ScriptMapper::LookupLegacyName("Transparent/Cutout/Soft Edge Unlit"),
                 "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit");
    EXPECT_STREQ(ScriptMapper::LookupLegacyName("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"),
                 "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass");
    EXPECT_EQ(ScriptMapper::LookupLegacyName("Legacy Shaders/Diffuse"), nullptr);
}

TEST_F(ScriptMapperTest, HiddenDuplicatesGiveWay)
{
    ScriptMapper* mapper = Keep(Make<ScriptMapper>());
    Shader* first = Keep(MakeShader("Dup"));
    Shader* second = Keep(MakeShader("Dup"));
    if (second->GetInstanceID() < first->GetInstanceID())
        std::swap(first, second); // first: the lower id
    mapper->AddShader(second, "Dup");
    mapper->AddShader(first, "Dup");
    EXPECT_EQ(mapper->FindShader("Dup"), second); // the higher id
    second->SetHideFlags(61);
    EXPECT_EQ(mapper->FindShader("Dup"), first);
    first->SetHideFlags(61);
    EXPECT_EQ(mapper->FindShader("Dup"), first); // all hidden: the lower id
}

TEST_F(ScriptMapperTest, StoredMapKeepsTheFirstEntryOfAShader)
{
    ScriptMapper* mapper = Keep(Make<ScriptMapper>());
    Shader* shader = Keep(MakeShader("Stored"));
    mapper->AddShader(shader, "Stored");
    mapper->m_PreloadShaders = true;
    dynamic_array<uint8_t> bytes = WriteStream(*mapper);
    ScriptMapper* read = Keep(Make<ScriptMapper>());
    ASSERT_TRUE(ReadStream(*read, bytes));
    EXPECT_TRUE(read->m_PreloadShaders);
    EXPECT_EQ(read->FindShader("Stored"), shader);

    // With option 2 the map moves only when preloading.
    mapper->m_PreloadShaders = false;
    dynamic_array<uint8_t> withoutMap = WriteStream(*mapper, 2);
    EXPECT_LT(withoutMap.size(), bytes.size());
}

TEST_F(ScriptMapperTest, ShadersNamedByAShader)
{
    ScriptMapper* mapper = Keep(Make<ScriptMapper>());
    Shader* fallback = Keep(MakeShader("Legacy Shaders/VertexLit"));
    mapper->AddShader(fallback, "Legacy Shaders/VertexLit");
    GameManager* previous = GameManagerTable::GetByIndex(kScriptMapperSlot);
    GameManagerTable::Set(kScriptMapperSlot, mapper);

    dynamic_array<int32_t> dependencies;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(FindShaderForShaderDependency("VertexLit", dependencies, false), fallback);
    ASSERT_EQ(dependencies.size(), 1u); // listed once
    EXPECT_EQ(FindShaderForShaderDependency("Missing", dependencies, false), nullptr);

    // Only the listed shaders: by name or by the name's current form.
    EXPECT_EQ(FindShaderForShaderDependency(" VertexLit", dependencies, true), fallback);
    dynamic_array<int32_t> none;
    EXPECT_EQ(FindShaderForShaderDependency("Legacy Shaders/VertexLit", none, true), nullptr);
    EXPECT_TRUE(none.empty());
    GameManagerTable::Set(kScriptMapperSlot, previous);
}
} // namespace
