#pragma once
// The scripting side the script-component tests run against: the core
// module's classes the engine finds by name (Component, Behaviour,
// MonoBehaviour, ScriptableObject, SetupCoroutine, the yield instructions,
// Coroutine, RenderTexture) and game scripts in "Game.dll" that record their
// calls. ScriptWorld is a frame loop over them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Scripting/tests/ScriptingTestClasses.h"
#include "platform/scripting-runtime/Routine.h"

class GameObject;
class MonoBehaviour;
class MonoManager;
class TimeManager;
class DelayedCallManager;

namespace sctests
{
using scriptingtests::EngineObject;

class ComponentWrapper : public EngineObject
{
    BRUME_SCRIPT_CLASS(ComponentWrapper, EngineObject)
};
class BehaviourWrapper : public ComponentWrapper
{
    BRUME_SCRIPT_CLASS(BehaviourWrapper, ComponentWrapper)
};
class MonoBehaviourWrapper : public BehaviourWrapper
{
    BRUME_SCRIPT_CLASS(MonoBehaviourWrapper, BehaviourWrapper)
};
class ScriptableObjectWrapper : public EngineObject
{
    BRUME_SCRIPT_CLASS(ScriptableObjectWrapper, EngineObject)
};
class RenderTextureWrapper : public EngineObject
{
    BRUME_SCRIPT_CLASS(RenderTextureWrapper, EngineObject)
};
class YieldInstruction : public sys::Object
{
    BRUME_SCRIPT_CLASS(YieldInstruction, sys::Object)
};
class WaitForSeconds : public YieldInstruction
{
    BRUME_SCRIPT_CLASS(WaitForSeconds, YieldInstruction)
public:
    float m_Seconds = 0;
};
class WaitForFixedUpdate : public YieldInstruction
{
    BRUME_SCRIPT_CLASS(WaitForFixedUpdate, YieldInstruction)
};
class WaitForEndOfFrame : public YieldInstruction
{
    BRUME_SCRIPT_CLASS(WaitForEndOfFrame, YieldInstruction)
};
class CoroutineHandle : public YieldInstruction
{
    BRUME_SCRIPT_CLASS(CoroutineHandle, YieldInstruction)
public:
    ~CoroutineHandle() override;
    void* m_Ptr = nullptr;
};

// What scripts did, in order ("label:Method").
std::vector<std::string>& Log();
// "label:Method" -> what that call does after logging: "disable",
// "destroy" (its component), "destroygo", "throw", "addsibling".
std::map<std::string, std::string>& Actions();
// The native behaviour of a script object.
MonoBehaviour* NativeOf(sys::Object* script);

// Awake ... OnDestroy, the three updates.
class Lifecycle : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(Lifecycle, MonoBehaviourWrapper)
public:
    void Hook(const char* method);
    void Awake() { Hook("Awake"); }
    void OnEnable() { Hook("OnEnable"); }
    void Start() { Hook("Start"); }
    void Update() { Hook("Update"); }
    void LateUpdate() { Hook("LateUpdate"); }
    void FixedUpdate() { Hook("FixedUpdate"); }
    void OnDisable() { Hook("OnDisable"); }
    void OnDestroy() { Hook("OnDestroy"); }
};

class Asset : public ScriptableObjectWrapper
{
    BRUME_SCRIPT_CLASS(Asset, ScriptableObjectWrapper)
public:
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
};

// Coroutines started by name or from their enumerators.
class Runner : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(Runner, MonoBehaviourWrapper)
public:
    sys::Routine Start(); // logs, yields null once
    void Update();
    sys::Routine Steps(); // "step 0", null, "step 1", null, "step 2"
    sys::Routine Seconds(float seconds);
    sys::Routine Fixed();
    sys::Routine EndOfFrame();
    sys::Routine Outer(); // yields Inner (pending one frame)
    sys::Routine Inner();
    sys::Routine OuterOfQuick(); // yields an enumerator that ends at once
    sys::Routine Quick();
    sys::Routine Await(); // yields m_Awaited (a Coroutine handle)
    sys::Routine AwaitOperation(); // yields m_Operation
    sys::Routine Nothing(); // finishes in its first step
    sys::Routine Throws();
    sys::Routine YieldsNonEnumerator(); // yields an object that is not one
    sys::Ref<sys::Object> m_Awaited;
    sys::Ref<sys::Object> m_Operation;
    sys::Ref<sys::Object> m_Yielded;
    std::string Label();
};

// Claims to be an enumerator but has no MoveNext: a coroutine cannot start
// on it.
class NotAnEnumerator : public sys::Object
{
    BRUME_SCRIPT_CLASS(NotAnEnumerator, sys::Object)
};

// Targets of SendMessage, calls by name and invokes.
class Receiver : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(Receiver, MonoBehaviourWrapper)
public:
    void TakeFloat(float value);
    void TakeInt(int32_t value);
    void TakeTwo(int32_t a, int32_t b);
    void NoArgs();
    void Ping();
    void Tick();
    void Boom();
    void Msg70612();
    void Msg122656();
    void TestScriptCall();
    void TestNotWhenDisabled();
    std::string Label();
};
// A plain second receiver without the message.
class Bystander : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(Bystander, MonoBehaviourWrapper)
public:
    void Ping();
};

// A script frame loop with a time manager, the delayed-call manager and a
// script manager over the test assemblies.
class ScriptWorld : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    GameObject* MakeObject(const char* name, bool active = true, GameObject* parent = nullptr);
    MonoBehaviour* AddScript(GameObject& go, sys::ScriptClass* klass);
    // One frame: start-up delayed calls, fixed steps (delayed, FixedUpdate),
    // Update, dynamic delayed calls, LateUpdate, the second dynamic run and
    // end of frame.
    void Frame();
    std::vector<std::string> Take();
    void Destroy(GameObject* go);

    MonoManager* m_Manager = nullptr;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    std::vector<int32_t> m_Objects;
};
} // namespace sctests
