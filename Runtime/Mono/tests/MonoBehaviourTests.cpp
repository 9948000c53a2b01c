#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/tests/ScriptComponentFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"
#include "platform/scripting-runtime/ScriptBuilder.h"

using namespace sctests;
using Calls = std::vector<std::string>;

namespace
{
// FixedUpdate runs as often as the fixed clock steps: the tests that are
// not about it leave it out.
Calls WithoutFixed(Calls calls)
{
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const std::string& c) { return c.find(":FixedUpdate") != std::string::npos; }),
                calls.end());
    return calls;
}

class ScriptLifecycle : public ScriptWorld
{
};

GameObject* g_Victim = nullptr;

// OnRenderObject on top of the lifecycle; may destroy g_Victim.
class RenderProbe : public Lifecycle
{
    BRUME_SCRIPT_CLASS(RenderProbe, Lifecycle)
public:
    void OnRenderObject()
    {
        Hook("OnRenderObject");
        if (GameObject* victim = g_Victim)
        {
            g_Victim = nullptr;
            DestroyObjectImmediate(victim);
        }
    }
};

TEST_F(ScriptLifecycle, OnRenderObjectRunsStartFirstAndSkipsWhatLeftTheList)
{
    RenderManager* renderManager = GetRenderManagerPtr();
    ASSERT_NE(nullptr, renderManager);
    GameObject* first = MakeObject("first");
    GameObject* second = MakeObject("second");
    GameObject* asleep = MakeObject("asleep", false);
    AddScript(*first, RenderProbe::StaticClass());
    MonoBehaviour* secondScript = AddScript(*second, RenderProbe::StaticClass());
    AddScript(*asleep, RenderProbe::StaticClass());
    Take();
    // The latest joined is called first; Start precedes the first call.
    renderManager->CallOnRenderObject();
    EXPECT_EQ((Calls{"second:Start", "second:OnRenderObject", "first:Start", "first:OnRenderObject"}), Take());
    secondScript->SetEnabled(false);
    Take();
    renderManager->CallOnRenderObject();
    EXPECT_EQ((Calls{"first:OnRenderObject"}), Take());
    // A call that destroys a behaviour listed after it.
    secondScript->SetEnabled(true);
    Take();
    g_Victim = first;
    renderManager->CallOnRenderObject();
    EXPECT_EQ((Calls{"second:OnRenderObject", "first:OnDisable", "first:OnDestroy"}), Take());
}

TEST_F(ScriptLifecycle, ActiveScriptRunsAwakeEnableStartUpdatesDisableDestroyInOrder)
{
    GameObject* go = MakeObject("A");
    MonoBehaviour* script = AddScript(*go, Lifecycle::StaticClass());
    ASSERT_NE(nullptr, script);
    EXPECT_EQ((Calls{"A:Awake", "A:OnEnable"}), Take());
    Frame();
    EXPECT_EQ((Calls{"A:Start", "A:Update", "A:LateUpdate"}), WithoutFixed(Take()));
    Frame();
    EXPECT_EQ((Calls{"A:Update", "A:LateUpdate"}), WithoutFixed(Take()));
    script->SetEnabled(false);
    Frame();
    EXPECT_EQ((Calls{"A:OnDisable"}), Take());
    Destroy(go);
    EXPECT_EQ((Calls{"A:OnDestroy"}), Take());
}

TEST_F(ScriptLifecycle, InactiveAndDisabledScriptsWaitForActivation)
{
    GameObject* inactive = MakeObject("I", false);
    AddScript(*inactive, Lifecycle::StaticClass());
    GameObject* active = MakeObject("D");
    MonoBehaviour* disabled = AddScript(*active, Lifecycle::StaticClass());
    // Added enabled: Awake and OnEnable at once; then disabled.
    disabled->SetEnabled(false);
    EXPECT_EQ((Calls{"D:Awake", "D:OnEnable", "D:OnDisable"}), Take());
    Frame();
    EXPECT_EQ(Calls{}, WithoutFixed(Take()));

    inactive->Activate();
    EXPECT_EQ((Calls{"I:Awake", "I:OnEnable"}), Take());
    disabled->SetEnabled(true);
    EXPECT_EQ((Calls{"D:OnEnable"}), Take());
    Frame();
    Calls frame = WithoutFixed(Take());
    EXPECT_EQ(2, std::count(frame.begin(), frame.end(), std::string("I:Start")) +
                     std::count(frame.begin(), frame.end(), std::string("D:Start")));
}

TEST_F(ScriptLifecycle, AwakeThatDisablesDestroysOrThrows)
{
    Actions()["Off:Awake"] = "disable";
    Actions()["Gone:Awake"] = "destroy";
    Actions()["Bad:Awake"] = "throw";
    LogCapture log;
    GameObject* off = MakeObject("Off");
    MonoBehaviour* offScript = AddScript(*off, Lifecycle::StaticClass());
    EXPECT_EQ((Calls{"Off:Awake", "Off:OnDisable"}), Take());
    Frame();
    EXPECT_EQ(Calls{}, WithoutFixed(Take())) << "no Start while disabled";
    offScript->SetEnabled(true);
    Frame();
    EXPECT_EQ((Calls{"Off:OnEnable", "Off:Start", "Off:Update", "Off:LateUpdate"}), WithoutFixed(Take()));

    GameObject* gone = MakeObject("Gone");
    EXPECT_EQ(nullptr, AddScript(*gone, Lifecycle::StaticClass()));
    Calls calls = Take();
    EXPECT_EQ("Gone:Awake", calls.front());
    EXPECT_EQ(calls.end(), std::find(calls.begin(), calls.end(), "Gone:OnEnable"));

    GameObject* bad = MakeObject("Bad");
    MonoBehaviour* badScript = AddScript(*bad, Lifecycle::StaticClass());
    ASSERT_NE(nullptr, badScript);
    EXPECT_FALSE(badScript->GetEnabled()) << "an exception in Awake disables";
    EXPECT_EQ((Calls{"Bad:Awake", "Bad:OnDisable"}), Take());
    EXPECT_EQ(1u, log.Count());
}

TEST_F(ScriptLifecycle, EnableAndDisableBeforeTheFirstFrameStartsOnceAfterTheNextEnable)
{
    GameObject* go = MakeObject("E");
    MonoBehaviour* script = AddScript(*go, Lifecycle::StaticClass());
    script->SetEnabled(false);
    script->SetEnabled(true);
    script->SetEnabled(false);
    Take();
    Frame();
    EXPECT_EQ(Calls{}, WithoutFixed(Take()));
    script->SetEnabled(true);
    Frame();
    Frame();
    Calls calls = WithoutFixed(Take());
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), std::string("E:Start")));
    EXPECT_EQ("E:OnEnable", calls[0]);
    EXPECT_EQ("E:Start", calls[1]);
}

TEST_F(ScriptLifecycle, NoOnDestroyWithoutAwakeAndASecondDestroyIsAnError)
{
    GameObject* sleeping = MakeObject("S", false);
    AddScript(*sleeping, Lifecycle::StaticClass());
    Destroy(sleeping);
    EXPECT_EQ(Calls{}, Take());

    GameObject* go = MakeObject("T");
    MonoBehaviour* script = AddScript(*go, Lifecycle::StaticClass());
    Take();
    LogCapture log;
    script->BeforeDestroyComponent();
    script->BeforeDestroyComponent();
    EXPECT_EQ((Calls{"T:OnDestroy"}), Take());
    EXPECT_EQ(1u, log.Count("DestroyImmediate should not be called on the same game object when destroying a "
                            "MonoBehaviour"));
}

TEST_F(ScriptLifecycle, ScriptableObjectGetsAwakeAndEnableAtCreationAndDisableDestroyAtTheEnd)
{
    ScriptingObjectPtr wrapper =
        Scripting::CreateScriptableObjectWithType(ScriptingClassGetSystemType(Asset::StaticClass()), true);
    ASSERT_NE(nullptr, wrapper);
    MonoBehaviour* native = NativeOf(wrapper);
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(nullptr, native->GetGameObjectPtr());
    EXPECT_EQ(1, native->GetScriptType());
    native->SetName("Cfg");
    EXPECT_STREQ("Cfg", native->GetName());
    Calls calls = Take();
    EXPECT_EQ(2u, calls.size());
    EXPECT_NE(std::string::npos, calls[0].find(":Awake"));
    EXPECT_NE(std::string::npos, calls[1].find(":OnEnable"));
    DestroyObjectImmediate(native);
    EXPECT_EQ((Calls{"Cfg:OnDisable", "Cfg:OnDestroy"}), Take());
}

TEST_F(ScriptLifecycle, ScriptableObjectMadeWithNewWarnsOnceAndWorks)
{
    LogCapture log;
    auto made = sys::New<Asset>();
    Scripting::CreateScriptableObject(made.Get());
    EXPECT_EQ(1u, log.Count("Asset must be instantiated using the ScriptableObject.CreateInstance method instead of new "
                            "Asset."));
    MonoBehaviour* native = NativeOf(made.Get());
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(made.Get(), native->GetInstance());
    Scripting::CreateScriptableObject(made.Get());
    EXPECT_EQ(1u, log.Count());
    DestroyObjectImmediate(native);
}

TEST_F(ScriptLifecycle, MissingScriptWarnsWhilePlaying)
{
    GameObject* go = MakeObject("Lost");
    LogCapture log;
    MonoBehaviour* script = static_cast<MonoBehaviour*>(AddComponentByName(*go, "MonoBehaviour", nullptr));
    ASSERT_NE(nullptr, script);
    script->SetScript(0);
    EXPECT_EQ(1u, log.Count("The referenced script on this Behaviour (Game Object 'Lost') is missing!"));
}
} // namespace

BRUME_SCRIPT_CLASS_IMPL(RenderProbe, "Game.dll", "", [](sys::ClassBuilder<RenderProbe>& c) {
    c.Method("OnRenderObject", &RenderProbe::OnRenderObject);
})
