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
#include "Runtime/Mono/tests/ScriptFieldTestClasses.h"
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

// A `Layout` component at local id 2 whose script asset is stored after it,
// at 9, written from live objects by the project's writer.
std::string WriteLayoutComponent(const std::string& path, bool typeTrees)
{
    SerializedFileWriter writer;
    writer.SetTypeTrees(typeTrees);
    MonoScript* script = NewTestObject<MonoScript>();
    script->Init("", "Layout", "", "Game.dll");
    script->RebuildCache();
    MonoBehaviour* component = NewTestObject<MonoBehaviour>();
    component->SetScript(script->GetInstanceID());
    auto* fields = static_cast<sftests::Layout*>(component->GetInstance());
    EXPECT_NE(nullptr, fields);
    if (fields != nullptr)
    {
        fields->flag = true;
        fields->number = 1234;
        sys::Array* shorts = sys::Array::New(sys::ValueClass<int16_t>::Get(), 2);
        static_cast<int16_t*>(shorts->Data())[0] = 7;
        static_cast<int16_t*>(shorts->Data())[1] = -8;
        fields->shorts = shorts;
        fields->matrix.m[5] = 2.5f;
    }
    writer.SetLocalIdentifier(script->GetInstanceID(), 9);
    EXPECT_GE(writer.AddObject(9, *script), 0);
    const int32_t type = writer.AddObject(2, *component);
    EXPECT_GE(type, 0);
    if (type >= 0)
        writer.GetType(type).scriptTypeIndex = 0;
    writer.AddScriptType(0, 9);
    Object::DestroyAndFree(component);
    Object::DestroyAndFree(script);
    EXPECT_TRUE(writer.WriteToFile(path.c_str()));
    return path;
}

TEST_F(ScriptComponentFile, FieldsAreReadWhenTheScriptAssetIsReadAfterTheComponent)
{
    for (bool typeTrees : {true, false})
        for (bool batch : {true, false})
        {
            SCOPED_TRACE(std::string(typeTrees ? "type trees" : "streamed") + (batch ? ", batch" : ", single"));
            const std::string path = WriteLayoutComponent(FreshPath("layout.assets"), typeTrees);
            const int32_t ids[2] = {Id(path, 2), Id(path, 9)};
            LogCapture log;
            if (batch)
            {
                // Sorted by file: the component is read first, its script
                // only queued by then.
                LoadProgress progress;
                GetPersistentManager()->LoadObjects(ids, 2, progress, true);
            }
            MonoBehaviour* component = PPtr<MonoBehaviour>(ids[0]).Get();
            ASSERT_NE(nullptr, component);
            ASSERT_NE(nullptr, PPtr<MonoScript>(ids[1]).Get());
            auto* fields = static_cast<sftests::Layout*>(component->GetInstance());
            ASSERT_NE(nullptr, fields);
            EXPECT_EQ(sftests::Layout::StaticClass(), component->GetScriptClass());
            EXPECT_TRUE(fields->flag);
            EXPECT_EQ(1234, fields->number);
            ASSERT_NE(nullptr, fields->shorts.Get());
            ASSERT_EQ(2, int(fields->shorts->Length()));
            EXPECT_EQ(-8, static_cast<int16_t*>(fields->shorts->Data())[1]);
            EXPECT_EQ(2.5f, fields->matrix.m[5]);
            EXPECT_EQ(0u, log.Count()) << (log.Count() != 0 ? log.Messages()[0] : "");
        }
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
    // No type trees: streamed reads, which see the 8 bytes left over. The
    // script asset is read before the first component that needs it.
    const std::string path = Write("Lifecycle", 8, false);
    LogCapture log;
    ASSERT_NE(nullptr, PPtr<MonoBehaviour>(Id(path, 2)).Get());
    ASSERT_NE(nullptr, PPtr<MonoBehaviour>(Id(path, 3)).Get());
    EXPECT_EQ(2u, CountStartingWith(log, "A script behaviour (probably Lifecycle?) has a different serialization "
                                         "layout when loading. (Read"));
    // A script whose class is not found names none.
    const std::string missing = Write("NoSuchScript", 8, false);
    ASSERT_NE(nullptr, PPtr<MonoBehaviour>(Id(missing, 2)).Get());
    EXPECT_EQ(1u, CountStartingWith(log, "A script behaviour (script unknown or not yet loaded) has a different "
                                         "serialization layout when loading."));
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
