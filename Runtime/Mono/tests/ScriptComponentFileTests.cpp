// Script components in serialized files: bound to their script's class
// before their data is read, reported when their script is missing or their
// data does not match, old field names, and the animated enabled flag.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/tests/ScriptComponentFixture.h"
#include "Runtime/Mono/tests/StoredScriptComponent.h"
#include "Runtime/Transform/tests/StoredHierarchy.h"
#include "serialize/PersistentManager.h"
#include "serialize/tests/SerializeTestUtility.h"
#include "serialize/tests/SerializedFileTestUtility.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace sctests;
using namespace storedhierarchy;

namespace
{
size_t CountStartingWith(const LogCapture& log, const std::string& prefix)
{
    size_t count = 0;
    for (const std::string& message : log.Messages())
        count += message.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return count;
}

class ScriptComponentFile : public ScriptWorld
{
protected:
    // Script asset `className` at local id 1; script components at 2 and 3
    // whose type names that script, their data streamed with `extraBytes`
    // more than their fields take.
    std::string Write(const char* className, size_t extraBytes, bool typeTrees)
    {
        SerializedFileWriter writer;
        writer.SetTypeTrees(typeTrees);
        MonoScript* script = NewTestObject<MonoScript>();
        script->Init("", className, "", "Game.dll");
        EXPECT_GE(writer.AddObject(1, *script), 0);
        Object::DestroyAndFree(script);
        writer.AddScriptType(0, 1);
        StoredScriptComponent component;
        component.m_Script = Local<ScriptRef>(1);
        TypeTree tree;
        MakeTypeTree(component, "MonoBehaviour", tree);
        const int32_t type = writer.AddType(kMonoBehaviourClassId, typeTrees ? &tree : nullptr, 0);
        for (int64_t id : {2, 3})
        {
            component.m_Name = id == 2 ? "First" : "Second";
            dynamic_array<uint8_t> bytes = WriteStream(component);
            bytes.resize(bytes.size() + extraBytes, 0);
            writer.AddObject(id, type, bytes.data(), bytes.size());
        }
        const std::string path = FreshPath("scripts.assets");
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        return path;
    }

    int32_t Id(const std::string& path, int64_t localID)
    {
        return GetPersistentManager()->InstanceIdForPathAndLocalId(core::string(path.c_str()), localID);
    }
};

TEST_F(ScriptComponentFile, ComponentsAreBoundBeforeTheirDataIsRead)
{
    const std::string path = Write("Lifecycle", 0, true);
    const int32_t ids[3] = {Id(path, 1), Id(path, 2), Id(path, 3)};
    // Read in one batch: the script asset is read but not yet registered
    // when its components are made and read.
    struct Seen
    {
        int32_t scriptID;
        int bound = 0;
    } seen{ids[0]};
    LoadProgress progress;
    progress.objectLoaded.push_back({[](Object* object, void* userData) {
                                         Seen& seen = *static_cast<Seen*>(userData);
                                         if (!object->Is<MonoBehaviour>())
                                             return;
                                         MonoBehaviour& component = *static_cast<MonoBehaviour*>(object);
                                         EXPECT_EQ(seen.scriptID, component.GetScriptInstanceID());
                                         if (component.GetInstance() != nullptr &&
                                             component.GetScriptClass() == Lifecycle::StaticClass())
                                             ++seen.bound;
                                     },
                                     &seen});
    LogCapture log;
    GetPersistentManager()->LoadObjects(ids, 3, progress, true);
    EXPECT_EQ(2, seen.bound);
    MonoBehaviour* second = PPtr<MonoBehaviour>(ids[2]).Get();
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("Second", second->GetName());
    EXPECT_EQ(0u, log.Count()) << (log.Count() != 0 ? log.Messages()[0] : "");
}

TEST_F(ScriptComponentFile, AMissingScriptIsReportedOncePerComponentAtLoad)
{
    const std::string path = Write("NoSuchScript", 0, true);
    LogCapture log;
    MonoBehaviour* component = PPtr<MonoBehaviour>(Id(path, 2)).Get();
    ASSERT_NE(nullptr, component);
    EXPECT_EQ(nullptr, component->GetInstance());
    EXPECT_EQ(1u, log.Count("The referenced script on this Behaviour (Game Object '<null>') is missing!"));
}

TEST_F(ScriptComponentFile, ALayoutMismatchNamesTheScriptWhenItIsKnown)
{
    // No type trees: streamed reads, which see the 8 bytes left over.
    const std::string path = Write("Lifecycle", 8, false);
    LogCapture log;
    // The first component is read before its script is: unknown.
    ASSERT_NE(nullptr, PPtr<MonoBehaviour>(Id(path, 2)).Get());
    EXPECT_EQ(1u, CountStartingWith(log, "A script behaviour (script unknown or not yet loaded) has a different "
                                         "serialization layout when loading."));
    // Its script is in memory now.
    ASSERT_NE(nullptr, PPtr<MonoBehaviour>(Id(path, 3)).Get());
    EXPECT_EQ(1u, CountStartingWith(log, "A script behaviour (probably Lifecycle?) has a different serialization "
                                         "layout when loading. (Read"));
}

struct OldIdentifier
{
    core::string m_EditorClassIdentifier;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_EditorClassIdentifier);
    }
};
struct NewIdentifier
{
    core::string m_ScriptingClassIdentifier;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ScriptingClassIdentifier);
    }
};

TEST_F(ScriptComponentFile, OldDataFillsTheClassIdentifierFromItsFormerName)
{
    OldIdentifier stored{core::string("Game.dll::Lifecycle")};
    TypeTree tree;
    MakeTypeTree(stored, "MonoBehaviour", tree);
    dynamic_array<uint8_t> bytes = WriteStream(stored);
    NewIdentifier read;
    EXPECT_TRUE(SafeRead(read, "MonoBehaviour", tree, bytes));
    EXPECT_EQ(core::string("Game.dll::Lifecycle"), read.m_ScriptingClassIdentifier);
    // The former name belongs to script components only.
    NewIdentifier other;
    EXPECT_TRUE(SafeRead(other, "Behaviour", tree, bytes));
    EXPECT_TRUE(other.m_ScriptingClassIdentifier.empty());
}

TEST_F(ScriptComponentFile, TheEnabledFlagAnimatesPastAThousandth)
{
    GameObject* go = MakeObject("Animated");
    MonoBehaviour* script = AddScript(*go, Lifecycle::StaticClass());
    MonoBehaviourPropertyBinding binding;
    BoundCurve bound;
    bound.targetObject = script;
    const struct
    {
        float value;
        bool enabled;
    } cases[] = {{0.0005f, false}, {-1.0f, true}, {0.001f, false}, {0.0011f, true}, {-0.001f, false}, {-0.0011f, true}};
    for (const auto& each : cases)
    {
        binding.WriteFloatValue(bound, each.value);
        EXPECT_EQ(each.enabled, script->GetEnabled()) << each.value;
        EXPECT_EQ(each.enabled ? 1.0f : 0.0f, binding.ReadFloatValue(bound));
    }
    GenericBinding generic;
    EXPECT_TRUE(binding.ResolveAttribute("m_Enabled", false, generic));
    EXPECT_FALSE(binding.ResolveAttribute("m_enabled", false, generic));
    EXPECT_FALSE(binding.ResolveAttribute("m_Enabled", true, generic));
    EXPECT_EQ(&NonObjectTypes::Bool, binding.GetBoundValueType(script, generic, bound));
}
} // namespace
