#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/tests/ScriptingTestClasses.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "serialize/PersistentManager.h"
#include "serialize/tests/SerializedFileTestUtility.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace scriptingtests;

namespace
{
// A script manager as the project's writer stores it, loaded back by the
// persistent manager (which runs its after-load start-up).
MonoManager* WriteAndLoad(const std::vector<const char*>& names, const std::vector<int32_t>& types)
{
    MonoManager* source = NewTestObject<MonoManager>();
    dynamic_array<core::string> nameList;
    for (const char* name : names)
        nameList.push_back(core::string(name));
    dynamic_array<int32_t> typeList;
    for (int32_t type : types)
        typeList.push_back(type);
    source->SetAssemblies(nameList, typeList);
    SerializedFileWriter writer;
    EXPECT_GE(writer.AddObject(1, *source), 0);
    Object::DestroyAndFree(source);
    const std::string path = FreshPath("globalgamemanagers");
    EXPECT_TRUE(writer.WriteToFile(path.c_str()));
    const int32_t id = GetPersistentManager()->InstanceIdForPathAndLocalId(core::string(path.c_str()), 1);
    Object* loaded = PPtr<Object>::Resolve(id);
    return loaded != nullptr && loaded->Is<MonoManager>() ? static_cast<MonoManager*>(loaded) : nullptr;
}

class MonoManagerFile : public testing::Test
{
protected:
    void SetUp() override
    {
        sys::RuntimeInitialize("Test Root Domain");
        sys::RuntimeImageGetOrCreate("BrumeEngine.dll");
        EngineObject::StaticClass();
    }
    void TearDown() override
    {
        if (m_Manager != nullptr)
            DestroyTestMonoManager(m_Manager);
        sys::RuntimeShutdown();
    }
    MonoManager* m_Manager = nullptr;
};

TEST_F(MonoManagerFile, LoadsItsAssembliesFromTheStoredLists)
{
    LogCapture quiet;
    m_Manager = WriteAndLoad({"BrumeEngine.dll", "", "Managed/Game.dll", "BrumeEngine.CoreModule.dll", "Missing.dll"},
                             {0, 0, 0, 2, 0});
    ASSERT_NE(nullptr, m_Manager);
    EXPECT_EQ(m_Manager, GetMonoManagerPtr());
    ASSERT_EQ(5u, m_Manager->GetAssemblyNames().size());
    EXPECT_STREQ("Managed/Game.dll", m_Manager->GetAssemblyNames()[2].c_str());
    // The empty name keeps its index and gets no image; a name the runtime
    // does not have gets none either.
    EXPECT_EQ(nullptr, m_Manager->GetImage(1));
    EXPECT_EQ(nullptr, m_Manager->GetImage(4));
    EXPECT_STREQ("", m_Manager->GetAssemblyName(1).c_str());
    EXPECT_STREQ("", m_Manager->GetAssemblyName(4).c_str());
    EXPECT_EQ(2, m_Manager->GetAssemblyIndex("Game"));
    EXPECT_EQ(2, m_Manager->GetAssemblyIndex("Managed/Game.dll"));
    EXPECT_EQ(GameScript::StaticClass(), ScriptingFindClass("Game", "", "GameScript"));
    EXPECT_EQ(nullptr, ScriptingFindClass("Game.dll", "", "GameScript")); // neither as listed nor bare
    // Every engine type has its wrapper class, its base's when it has none.
    EXPECT_EQ(TestObjectWrapper::StaticClass(), m_Manager->GetWrapperClass(TypeOf<TestObject>()->runtimeTypeIndex));
    EXPECT_EQ(TestObjectWrapper::StaticClass(),
              m_Manager->GetWrapperClass(TypeOf<TestObjectChild>()->runtimeTypeIndex));
    EXPECT_EQ(EngineObject::StaticClass(), m_Manager->GetWrapperClass(TypeOf<GameManager>()->runtimeTypeIndex));
    EXPECT_EQ(TypeOf<TestObject>(), m_Manager->ClassToNativeType(TestObjectWrapper::StaticClass()));
    const TypeRecord* t = m_Manager->ClassToNativeType(EngineObject::StaticClass());
    EXPECT_EQ(TypeOf<Object>(), t) << (t ? t->className : "null");
}

TEST_F(MonoManagerFile, TypesShorterThanNamesCountAsZero)
{
    LogCapture quiet;
    // Four names, two types: the core module has no type value, so the
    // fallback from assembly 0 does not reach it (and reads nothing past the
    // stored types).
    m_Manager = WriteAndLoad({"BrumeEngine.dll", "Game.dll", "Plain.dll", "BrumeEngine.CoreModule.dll"}, {0, 0});
    ASSERT_NE(nullptr, m_Manager);
    EXPECT_EQ(2u, m_Manager->GetAssemblyTypes().size());
    EXPECT_EQ(0, m_Manager->GetAssemblyType(3));
    EXPECT_EQ(nullptr, ScriptingFindClass("BrumeEngine.dll", "BrumeEngine", "Object"));
    EXPECT_EQ(EngineObject::StaticClass(), ScriptingFindClass("BrumeEngine.CoreModule.dll", "BrumeEngine", "Object"));
    // Without BrumeEngine.Object in reach no engine type has a wrapper class.
    EXPECT_EQ(nullptr, m_Manager->GetWrapperClass(TypeOf<TestObject>()->runtimeTypeIndex));
}

TEST(ScriptingRuntimeStart, StartsAndStopsTheRuntime)
{
    const char* argv[] = {"player"};
    EXPECT_TRUE(ScriptingRuntimeStart("Data/Managed", "Data/Managed", 1, argv));
    EXPECT_NE(nullptr, ScriptingGetRootDomain());
    EXPECT_TRUE(ScriptingIsThreadAttached());
    ScriptingRuntimeStop();
    EXPECT_EQ(nullptr, ScriptingGetRootDomain());
    EXPECT_FALSE(ScriptingIsThreadAttached());
}
} // namespace
