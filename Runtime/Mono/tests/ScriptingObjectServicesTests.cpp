#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/tests/ScriptComponentFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

using namespace sctests;
using Calls = std::vector<std::string>;

namespace
{
class ObjectServices : public ScriptWorld
{
};

TEST_F(ObjectServices, SendMessageReachesEveryScriptInOrderAndNotAnInactiveObject)
{
    GameObject* go = MakeObject("G");
    AddScript(*go, Receiver::StaticClass());
    AddScript(*go, Bystander::StaticClass());
    AddScript(*go, Lifecycle::StaticClass());
    Take();
    EXPECT_TRUE(Scripting::SendScriptingMessage(*go, "Ping", nullptr));
    EXPECT_EQ((Calls{"G:Ping", "G:Bystander Ping"}), Take());
    EXPECT_FALSE(Scripting::SendScriptingMessage(*go, "Absent", nullptr));

    GameObject* off = MakeObject("Off", false);
    AddScript(*off, Receiver::StaticClass());
    LogCapture log;
    EXPECT_FALSE(Scripting::SendScriptingMessage(*off, "Ping", nullptr));
    EXPECT_EQ(Calls{}, Take());
    EXPECT_EQ(0u, log.Count());
}

TEST_F(ObjectServices, SendMessageSurvivesReceiversThatChangeTheComponentList)
{
    // Adding components moves the list; destroying the next sibling or the
    // game object ends or shortens the walk.
    GameObject* adder = MakeObject("Add");
    AddScript(*adder, Receiver::StaticClass());
    AddScript(*adder, Bystander::StaticClass());
    Actions()["Add:Ping"] = "addsibling";
    Take();
    EXPECT_TRUE(Scripting::SendScriptingMessage(*adder, "Ping", nullptr));
    Calls calls = Take();
    EXPECT_EQ("Add:Ping", calls[0]);
    EXPECT_EQ(10u, calls.size()) << "the first bystander and the eight added ones";

    GameObject* killer = MakeObject("Kill");
    AddScript(*killer, Receiver::StaticClass());
    AddScript(*killer, Bystander::StaticClass());
    AddScript(*killer, Bystander::StaticClass());
    Actions()["Kill:Ping"] = "destroynext";
    Take();
    EXPECT_TRUE(Scripting::SendScriptingMessage(*killer, "Ping", nullptr));
    EXPECT_EQ((Calls{"Kill:Ping", "Kill:Bystander Ping"}), Take());

    GameObject* doomed = MakeObject("Doom");
    const int32_t id = doomed->GetInstanceID();
    AddScript(*doomed, Receiver::StaticClass());
    AddScript(*doomed, Bystander::StaticClass());
    Actions()["Doom:Ping"] = "destroygo";
    Take();
    EXPECT_TRUE(Scripting::SendScriptingMessage(*doomed, "Ping", nullptr));
    EXPECT_EQ((Calls{"Doom:Ping"}), Take());
    EXPECT_EQ(nullptr, PPtr<GameObject>(id).Get());
}

TEST_F(ObjectServices, DestroyWithoutDelayDisablesAtOnceAndDestroysInTheNextRun)
{
    GameObject* root = MakeObject("R");
    GameObject* child = MakeObject("C", true, root);
    GameObject* grandchild = MakeObject("GC", true, child);
    AddScript(*root, Lifecycle::StaticClass());
    AddScript(*child, Lifecycle::StaticClass());
    AddScript(*grandchild, Lifecycle::StaticClass());
    Frame();
    Take();
    const int32_t id = root->GetInstanceID();
    Scripting::DestroyObjectFromScripting(id, 0.0f);
    EXPECT_EQ((Calls{"R:OnDisable", "C:OnDisable"}), Take()) << "one level of children";
    EXPECT_NE(nullptr, PPtr<GameObject>(id).Get());
    Frame();
    EXPECT_EQ(nullptr, PPtr<GameObject>(id).Get());

    LogCapture log;
    Scripting::DestroyObjectFromScripting(id, 0.0f);
    EXPECT_EQ(0u, log.Count());
}

TEST_F(ObjectServices, FindObjectsOfTypeModes)
{
    GameObject* a = MakeObject("A");
    GameObject* off = MakeObject("Off", false);
    MonoBehaviour* first = AddScript(*a, Receiver::StaticClass());
    MonoBehaviour* hidden = AddScript(*a, Receiver::StaticClass());
    MonoBehaviour* inactive = AddScript(*off, Receiver::StaticClass());
    hidden->SetHideFlags(4);
    ScriptingObjectPtr type = ScriptingClassGetSystemType(Receiver::StaticClass());
    auto ids = [](ScriptingArrayPtr array) {
        std::vector<int32_t> out;
        for (uintptr_t i = 0; i < ScriptingArrayLength(array); ++i)
            out.push_back(NativeOf(ScriptingArrayGetRef(array, i))->GetInstanceID());
        return out;
    };
    EXPECT_EQ((std::vector<int32_t>{first->GetInstanceID()}), ids(Scripting::FindObjectsOfType(type, 1)));
    std::vector<int32_t> all = ids(Scripting::FindObjectsOfType(type, 2));
    EXPECT_EQ(3u, all.size());
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), inactive->GetInstanceID()));

    LogCapture log;
    EXPECT_EQ(nullptr, Scripting::FindObjectsOfType(nullptr, 1));
    EXPECT_EQ(nullptr, Scripting::FindObjectsOfType(ScriptingClassGetSystemType(sys::String::StaticClass()), 1));
    EXPECT_EQ((std::vector<std::string>{"FindAllObjectsOfType: Invalid Type",
                                        "FindAllObjectsOfType: The type has to be derived from BrumeEngine.Object. "
                                        "Type is String."}),
              log.Messages());
}

TEST_F(ObjectServices, ComponentByName)
{
    GameObject* go = MakeObject("N");
    MonoBehaviour* receiver = AddScript(*go, Receiver::StaticClass());
    EXPECT_EQ(receiver->GetInstance(), Scripting::GetScriptingWrapperOfComponentOfGameObject(*go, core::string("Receiver")));
    EXPECT_EQ(nullptr, Scripting::GetScriptingWrapperOfComponentOfGameObject(*go, core::string("")));
    EXPECT_EQ(nullptr, Scripting::GetScriptingWrapperOfComponentOfGameObject(*go, core::string("Bystander")));
}
} // namespace
