#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/tests/ScriptComponentFixture.h"
#include "Runtime/Mono/tests/StoredScriptComponent.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/tests/StoredHierarchy.h"
#include "serialize/PersistentManager.h"
#include "serialize/tests/SerializedFileTestUtility.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace sctests;
using namespace storedhierarchy;
using Calls = std::vector<std::string>;

namespace
{
class ScriptLevel : public ScriptWorld
{
};

Calls Only(const Calls& calls)
{
    Calls out;
    for (const std::string& call : calls)
        if (call.find("FixedUpdate") == std::string::npos)
            out.push_back(call);
    return out;
}

// Game object "On" (1, transform 2, an enabled script 3 and a disabled one
// 4), inactive game object "Off" (5, transform 6, script 7), the script
// asset (8) and a scriptable object (9).
std::string WriteLevel()
{
    SerializedFileWriter writer;
    StoredGameObject on, off;
    on.m_Name = "On";
    off.m_Name = "Off";
    off.m_IsActive = false;
    for (int64_t id : {2, 3, 4})
        on.m_Component.emplace_back().component = Local<ComponentRef>(id);
    for (int64_t id : {6, 7})
        off.m_Component.emplace_back().component = Local<ComponentRef>(id);
    StoredTransform onTransform, offTransform;
    onTransform.m_GameObject = Local<GameObjectRef>(1);
    offTransform.m_GameObject = Local<GameObjectRef>(5);
    StoredScriptComponent enabled, disabled, sleeping, asset;
    enabled.m_GameObject = disabled.m_GameObject = Local<GameObjectRef>(1);
    disabled.m_Enabled = 0;
    sleeping.m_GameObject = Local<GameObjectRef>(5);
    enabled.m_Script = disabled.m_Script = sleeping.m_Script = Local<ScriptRef>(8);
    MonoScript* lifecycle = NewTestObject<MonoScript>();
    lifecycle->Init("", "Lifecycle", "", "Game.dll");
    MonoScript* assetScript = NewTestObject<MonoScript>();
    assetScript->Init("", "Asset", "", "Game.dll");
    asset.m_Script = Local<ScriptRef>(10);
    asset.m_Name = "Settings";
    EXPECT_TRUE(AddStoredData(writer, 1, 1, "GameObject", on));
    EXPECT_TRUE(AddStoredData(writer, 2, 4, "Transform", onTransform));
    EXPECT_TRUE(AddStoredData(writer, 3, 114, "MonoBehaviour", enabled));
    EXPECT_TRUE(AddStoredData(writer, 4, 114, "MonoBehaviour", disabled));
    EXPECT_TRUE(AddStoredData(writer, 5, 1, "GameObject", off));
    EXPECT_TRUE(AddStoredData(writer, 6, 4, "Transform", offTransform));
    EXPECT_TRUE(AddStoredData(writer, 7, 114, "MonoBehaviour", sleeping));
    EXPECT_GE(writer.AddObject(8, *lifecycle), 0);
    EXPECT_TRUE(AddStoredData(writer, 9, 114, "MonoBehaviour", asset));
    EXPECT_GE(writer.AddObject(10, *assetScript), 0);
    Object::DestroyAndFree(lifecycle);
    Object::DestroyAndFree(assetScript);
    const std::string path = FreshPath("level.assets");
    EXPECT_TRUE(writer.WriteToFile(path.c_str()));
    return path;
}

TEST_F(ScriptLevel, ScriptsOfAWrittenLevelAreBoundAndCalledInOrder)
{
    const std::string path = WriteLevel();
    PersistentManager& files = *GetPersistentManager();
    auto load = [&](int64_t localID) {
        return PPtr<Object>::Resolve(files.InstanceIdForPathAndLocalId(core::string(path.c_str()), localID));
    };
    LogCapture log;
    Object* on = load(1);
    Object* off = load(5);
    Object* asset = load(9);
    ASSERT_NE(nullptr, on);
    ASSERT_NE(nullptr, off);
    ASSERT_NE(nullptr, asset);
    MonoBehaviour* enabled = PPtr<MonoBehaviour>(files.InstanceIdForPathAndLocalId(core::string(path.c_str()), 3)).Get();
    MonoBehaviour* disabled = PPtr<MonoBehaviour>(files.InstanceIdForPathAndLocalId(core::string(path.c_str()), 4)).Get();
    ASSERT_NE(nullptr, enabled);
    ASSERT_NE(nullptr, disabled);
    MonoScript* script = PPtr<MonoScript>(enabled->GetScriptInstanceID()).Get();
    ASSERT_NE(nullptr, script) << enabled->GetScriptInstanceID();
    EXPECT_EQ(Lifecycle::StaticClass(), script->GetClass());
    EXPECT_EQ(Lifecycle::StaticClass(), enabled->GetScriptClass());
    EXPECT_NE(nullptr, enabled->GetInstance());
    EXPECT_EQ(Asset::StaticClass(), static_cast<MonoBehaviour*>(asset)->GetScriptClass());
    // File objects are assets: their scripts sleep until the scene gets a
    // copy; the scriptable object wakes at load.
    EXPECT_EQ((Calls{"Settings:Awake", "Settings:OnEnable"}), Take());
    EXPECT_EQ(0u, log.Count()) << (log.Count() != 0 ? log.Messages()[0] : "");

    // In the scene: the enabled script gets Awake and OnEnable, the disabled
    // one Awake only, the inactive object's script nothing.
    GameObject* copy = static_cast<GameObject*>(CloneObject(*on));
    GameObject* offCopy = static_cast<GameObject*>(CloneObject(*off));
    m_Objects.push_back(copy->GetInstanceID());
    m_Objects.push_back(offCopy->GetInstanceID());
    EXPECT_EQ((Calls{"On(Clone):Awake", "On(Clone):OnEnable", "On(Clone):Awake"}), Take());
    Frame();
    EXPECT_EQ((Calls{"On(Clone):Start", "On(Clone):Update", "On(Clone):LateUpdate"}), Only(Take()));
    offCopy->Activate();
    EXPECT_EQ((Calls{"Off(Clone):Awake", "Off(Clone):OnEnable"}), Take());
    Destroy(copy);
    EXPECT_EQ((Calls{"On(Clone):OnDisable", "On(Clone):OnDestroy", "On(Clone):OnDestroy"}), Take());
}
} // namespace
