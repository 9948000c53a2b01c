#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/tests/ComponentTestClasses.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
class BuiltinResourceTest : public EngineTest
{
protected:
    // Stands in for a load from the resource file: the object appears under
    // the row's instance id.
    Object* Place(const TypeRecord* type, const char* name, const TypeRecord* rowType = nullptr)
    {
        const int32_t id = GetBuiltinResourceManager().FindInstanceID(rowType != nullptr ? rowType : type, name);
        EXPECT_NE(id, 0);
        Object* object = NewObjectWithId(type, id);
        m_Placed.push_back(id);
        return object;
    }
    void TearDown() override
    {
        for (int32_t id : m_Placed)
            if (Object* object = ObjectRegistry::Get()->Find(id))
                Object::DestroyAndFree(object);
    }
    std::vector<int32_t> m_Placed;
};

TEST_F(BuiltinResourceTest, TheClassTellsRowsOfOneNameApart)
{
    BuiltinResourceManager& manager = GetBuiltinResourceManager();
    Object* font = Place(TypeOf<FakeFont>(), "Arial.ttf");
    Object* texture = Place(TypeOf<FakeTexture2D>(), "Arial.ttf");
    Object* material = Place(TypeOf<FakeMaterial>(), "Arial.ttf");
    LogCapture log;
    EXPECT_EQ(manager.GetResource(TypeOf<FakeFont>(), "Arial.ttf"), font);
    EXPECT_EQ(manager.GetResource(TypeOf<FakeTexture2D>(), "Arial.ttf"), texture);
    EXPECT_EQ(manager.GetResource(TypeOf<FakeMaterial>(), "Arial.ttf"), material);
    EXPECT_EQ(log.Count(), 0u);
    // No row, a base class, and names compared byte-wise.
    EXPECT_EQ(manager.FindInstanceID(TypeOf<FakeShader>(), "Arial.ttf"), 0);
    EXPECT_EQ(manager.FindInstanceID(TypeOf<FakeAsset>(), "Arial.ttf"), 0);
    EXPECT_EQ(manager.GetResource(TypeOf<FakeShader>(), "Arial.ttf"), nullptr);
    EXPECT_EQ(manager.GetResource(TypeOf<Mesh>(), "cube.fbx"), nullptr);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"The resource Arial.ttf could not be loaded from the resource file!",
                                                        "The resource cube.fbx could not be loaded from the resource file!"}));
}

TEST_F(BuiltinResourceTest, AStoredObjectOfAnotherClassIsRefused)
{
    Place(TypeOf<FakeTexture2D>(), "Cube.fbx", TypeOf<Mesh>());
    LogCapture log;
    EXPECT_EQ(GetBuiltinResourceManager().GetResource(TypeOf<Mesh>(), "Cube.fbx"), nullptr);
    EXPECT_EQ(log.Count("The resource Cube.fbx could not be loaded from the resource file!"), 1u);
}

TEST_F(BuiltinResourceTest, UnloadKeepsTheRowAndItsInstanceId)
{
    BuiltinResourceManager& manager = GetBuiltinResourceManager();
    const int32_t id = manager.FindInstanceID(TypeOf<Mesh>(), "Quad.fbx");
    manager.UnloadResource(TypeOf<Mesh>(), "Quad.fbx"); // not in memory: nothing
    Place(TypeOf<Mesh>(), "Quad.fbx");
    manager.UnloadResource(TypeOf<Mesh>(), "Quad.fbx");
    EXPECT_FALSE(IsLive(id));
    EXPECT_EQ(manager.FindInstanceID(TypeOf<Mesh>(), "Quad.fbx"), id);
    // The next load comes back under the same id.
    Object* again = Place(TypeOf<Mesh>(), "Quad.fbx");
    EXPECT_EQ(again->GetInstanceID(), id);
    EXPECT_EQ(manager.GetResource(TypeOf<Mesh>(), "Quad.fbx"), again);
}

TEST_F(BuiltinResourceTest, TheTableIsSortedByNameThenClassId)
{
    const dynamic_array<BuiltinResource>& rows = GetBuiltinResourceManager().GetResources();
    ASSERT_EQ(rows.size(), 61u);
    for (size_t i = 1; i < rows.size(); ++i)
    {
        const int order = std::strcmp(rows[i - 1].name, rows[i].name);
        EXPECT_TRUE(order < 0 || (order == 0 && rows[i - 1].type->classID < rows[i].type->classID)) << rows[i].name;
    }
    EXPECT_STREQ(rows[0].name, "Arial.ttf");
    EXPECT_EQ(rows[0].type->classID, 21);
}

TEST_F(BuiltinResourceTest, BeforeRegistrationOnlySoftPsdIsLookedUp)
{
    BuiltinResourceManager fresh;
    LogCapture log;
    EXPECT_EQ(fresh.GetResource(TypeOf<Mesh>(), "Cube.fbx"), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(fresh.GetResource(TypeOf<FakeTexture2D>(), "Soft.psd"), nullptr);
    EXPECT_EQ(log.Count("The resource Soft.psd could not be loaded from the resource file!"), 1u);
}

TEST_F(BuiltinResourceTest, TheScriptingCallRefusesAnEmptyPathAndAnUnknownClass)
{
    for (const char* path : {"", static_cast<const char*>(nullptr)})
    {
        try
        {
            GetBuiltinResourceFromScript(nullptr, path);
            ADD_FAILURE() << "no exception";
        }
        catch (const sys::ScriptException& e)
        {
            EXPECT_TRUE(e.Get()->IsInstanceOf(sys::ArgumentException::StaticClass()));
        }
    }
    // No engine class behind the managed class: nothing looked up, nothing logged.
    LogCapture log;
    EXPECT_EQ(GetBuiltinResourceFromScript(nullptr, "Cube.fbx"), nullptr);
    EXPECT_EQ(log.Count(), 0u);
}
}
