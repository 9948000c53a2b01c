#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/tests/ScriptComponentFixture.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

using namespace sctests;
using Calls = std::vector<std::string>;

namespace
{
class TestOperation : public AsyncOperation
{
public:
    TestOperation() : AsyncOperation(kMemDefault) {}
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    bool done = false;
};

// The calls whose text contains `part`, start-up and updates left out.
Calls Only(const Calls& calls, const std::string& part)
{
    Calls out;
    for (const std::string& call : calls)
        if (call.find(part) != std::string::npos)
            out.push_back(call);
    return out;
}

sys::Object* BoxedFloat(float value)
{
    return GetCommonScriptingClasses().floatSingle->box(&value);
}

class Coroutines : public ScriptWorld
{
protected:
    MonoBehaviour* MakeRunner(const char* name)
    {
        GameObject* go = MakeObject(name);
        MonoBehaviour* runner = AddScript(*go, Runner::StaticClass());
        Frame(); // its own Start coroutine begins
        Frame(); // and ends
        Take();
        return runner;
    }
    Runner* Script(MonoBehaviour* behaviour) { return static_cast<Runner*>(behaviour->GetInstance()); }
};

TEST_F(Coroutines, StartAsCoroutineRunsBeforeTheFirstUpdateAndResumesNextFrame)
{
    GameObject* go = MakeObject("S");
    AddScript(*go, Runner::StaticClass());
    Frame();
    EXPECT_EQ((Calls{"S:Start begin", "S:Update"}), Take());
    Frame();
    EXPECT_EQ((Calls{"S:Update", "S:Start end"}), Take());
}

TEST_F(Coroutines, EveryYieldKindResumesInItsRun)
{
    MonoBehaviour* runner = MakeRunner("R");
    ASSERT_NE(nullptr, runner->StartCoroutineByName("Steps", nullptr));
    EXPECT_EQ((Calls{"R:step 0"}), Only(Take(), "step"));
    Frame();
    EXPECT_EQ((Calls{"R:step 1"}), Only(Take(), "step")) << "yield null: the next frame";
    Frame();
    EXPECT_EQ((Calls{"R:step 2"}), Only(Take(), "step"));
    EXPECT_EQ(0u, runner->GetCoroutineCount());

    runner->StartCoroutineByName("Seconds", BoxedFloat(0.25f));
    Frame();
    Frame();
    EXPECT_EQ(Calls{}, Only(Take(), "after"));
    Frame();
    EXPECT_EQ((Calls{"R:after seconds"}), Only(Take(), "after")) << "0.25 s at 0.1 s a frame";

    runner->StartCoroutineByName("Fixed", nullptr);
    runner->StartCoroutineByName("EndOfFrame", nullptr);
    Frame();
    Calls frame = Take();
    EXPECT_EQ((Calls{"R:after fixed", "R:after end of frame"}), Only(frame, "after"));
    EXPECT_LT(std::find(frame.begin(), frame.end(), "R:after fixed"), std::find(frame.begin(), frame.end(), "R:Update"));
    EXPECT_GT(std::find(frame.begin(), frame.end(), "R:after end of frame"),
              std::find(frame.begin(), frame.end(), "R:Update"));
}

TEST_F(Coroutines, NaNSecondsLogTheErrorAndNeverResume)
{
    MonoBehaviour* runner = MakeRunner("N");
    LogCapture log;
    runner->StartCoroutineByName("Seconds", BoxedFloat(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(1u, log.Count("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time."));
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(Calls{}, Only(Take(), "after"));
    EXPECT_EQ(1u, runner->GetCoroutineCount());
}

TEST_F(Coroutines, NestedEnumeratorsResumeTheOuterWhenTheyFinish)
{
    MonoBehaviour* runner = MakeRunner("O");
    runner->StartCoroutineByName("Outer", nullptr);
    EXPECT_EQ((Calls{"O:inner begin"}), Only(Take(), ":inner"));
    Frame();
    EXPECT_EQ((Calls{"O:inner end", "O:outer end"}), Only(Take(), "end")) << "in the same call";

    runner->StartCoroutineByName("OuterOfQuick", nullptr);
    EXPECT_EQ((Calls{"O:quick"}), Only(Take(), "quick"));
    Frame();
    EXPECT_EQ((Calls{"O:after quick"}), Only(Take(), "after")) << "a nested one that ended at once: next frame";
    EXPECT_EQ(0u, runner->GetCoroutineCount());
}

TEST_F(Coroutines, AHandleYieldedTwiceResumesOnlyTheFirstWaiter)
{
    MonoBehaviour* source = MakeRunner("Src");
    MonoBehaviour* first = MakeRunner("W1");
    MonoBehaviour* second = MakeRunner("W2");
    ScriptingObjectPtr handle = source->StartCoroutineByName("Steps", nullptr);
    ASSERT_NE(nullptr, handle);
    Script(first)->m_Awaited = handle;
    Script(second)->m_Awaited = handle;
    LogCapture log;
    first->StartCoroutineByName("Await", nullptr);
    second->StartCoroutineByName("Await", nullptr);
    EXPECT_EQ(1u, log.Count("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
                            "wait for another coroutine!"));
    Frame();
    Frame();
    EXPECT_EQ((Calls{"W1:awaited"}), Only(Take(), "awaited"));
    Frame();
    EXPECT_EQ(Calls{}, Only(Take(), "awaited"));
    second->StopAllCoroutines();
    // A finished coroutine kept by its handle: yielding it continues at once.
    first->StartCoroutineByName("Await", nullptr);
    EXPECT_EQ((Calls{"W1:awaited"}), Only(Take(), "awaited"));
}

TEST_F(Coroutines, AnOperationYieldedTwiceLogsAndResumesTheSecondNextFrame)
{
    MonoBehaviour* first = MakeRunner("A1");
    MonoBehaviour* second = MakeRunner("A2");
    TestOperation* operation = BRUME_NEW(TestOperation, kMemDefault)();
    ScriptingObjectPtr wrapper = ScriptingNewObject(GetCoreScriptingClasses().AsyncOperation);
    ScriptingObjectSetCachedPtr(wrapper, static_cast<AsyncOperation*>(operation));
    Script(first)->m_Operation = wrapper;
    Script(second)->m_Operation = wrapper;
    LogCapture log;
    first->StartCoroutineByName("AwaitOperation", nullptr);
    second->StartCoroutineByName("AwaitOperation", nullptr);
    EXPECT_EQ(1u, log.Count("This asynchronous operation is already being yielded from another coroutine. An "
                            "asynchronous operation can only be yielded once."));
    Frame();
    EXPECT_EQ((Calls{"A2:after operation"}), Only(Take(), "after"));
    operation->done = true;
    operation->InvokeCompletion();
    EXPECT_EQ((Calls{"A1:after operation"}), Only(Take(), "after"));
    // A completed operation: next frame.
    first->StartCoroutineByName("AwaitOperation", nullptr);
    EXPECT_EQ(Calls{}, Only(Take(), "after"));
    Frame();
    EXPECT_EQ((Calls{"A1:after operation"}), Only(Take(), "after"));
    ScriptingObjectSetCachedPtr(wrapper, nullptr);
    operation->Release();
}

TEST_F(Coroutines, StopByNameEnumeratorHandleAndAll)
{
    MonoBehaviour* runner = MakeRunner("X");
    Runner* script = Script(runner);
    // By name: the most recently started one of that name.
    runner->StartCoroutineByName("Steps", nullptr);
    runner->StartCoroutineByName("Steps", nullptr);
    runner->StartCoroutineByName("Inner", nullptr);
    EXPECT_EQ(3u, runner->GetCoroutineCount());
    runner->StopCoroutineByName("Steps");
    EXPECT_EQ(1u, runner->GetCoroutineCount()) << "its listed record and every pending continuation of that name";
    runner->StopCoroutineByName("Nope");
    EXPECT_EQ(1u, runner->GetCoroutineCount());

    sys::Routine routine = script->Steps();
    runner->StartCoroutineFromEnumerator(routine.Get());
    EXPECT_EQ(2u, runner->GetCoroutineCount());
    runner->StopCoroutineFromEnumerator(routine.Get());
    EXPECT_EQ(1u, runner->GetCoroutineCount());

    ScriptingObjectPtr handle = runner->StartCoroutineByName("Steps", nullptr);
    runner->StopCoroutineByHandle(NativeCoroutine::FromScriptingHandle(handle));
    EXPECT_EQ(1u, runner->GetCoroutineCount());

    runner->StartCoroutineByName("Outer", nullptr);
    runner->StopAllCoroutines();
    EXPECT_EQ(0u, runner->GetCoroutineCount());
    Take();
    Frame();
    Frame();
    EXPECT_EQ(Calls{}, Only(Take(), "step")) << "nothing stopped resumes";
    EXPECT_EQ(Calls{}, Only(Take(), "end"));
}

TEST_F(Coroutines, StoppingTheOuterOfANestedPairCancelsTheInner)
{
    MonoBehaviour* runner = MakeRunner("P");
    ScriptingObjectPtr outer = runner->StartCoroutineByName("Outer", nullptr);
    runner->StopCoroutineByHandle(NativeCoroutine::FromScriptingHandle(outer));
    Take();
    Frame();
    EXPECT_EQ(Calls{}, Only(Take(), "end"));
    EXPECT_EQ(0u, runner->GetCoroutineCount());
}

TEST_F(Coroutines, DeactivationStopsThemDisablingDoesNot)
{
    MonoBehaviour* runner = MakeRunner("D");
    runner->StartCoroutineByName("Steps", nullptr);
    Take();
    runner->SetEnabled(false);
    Frame();
    EXPECT_EQ((Calls{"D:step 1"}), Only(Take(), "step"));
    runner->SetEnabled(true);
    runner->GetGameObjectPtr()->Deactivate(0);
    EXPECT_EQ(0u, runner->GetCoroutineCount());
    Frame();
    EXPECT_EQ(Calls{}, Only(Take(), "step"));

    LogCapture log;
    EXPECT_EQ(nullptr, runner->StartCoroutineByName("Steps", nullptr));
    EXPECT_EQ(1u, log.Count("Coroutine 'Steps' couldn't be started because the the game object 'D' is inactive!"));
}

TEST_F(Coroutines, StoppingAnAwaitedCoroutineEndsItsWaiter)
{
    MonoBehaviour* source = MakeRunner("Src");
    MonoBehaviour* waiter = MakeRunner("Wait");
    ScriptingObjectPtr handle = source->StartCoroutineByName("Steps", nullptr);
    Script(waiter)->m_Awaited = handle;
    waiter->StartCoroutineByName("Await", nullptr);
    source->StopCoroutineByHandle(NativeCoroutine::FromScriptingHandle(handle));
    EXPECT_EQ(0u, waiter->GetCoroutineCount());
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(Calls{}, Only(Take(), "awaited"));
}

TEST_F(Coroutines, FinishedFailedAndThrowingStartsLeaveNothingListed)
{
    MonoBehaviour* runner = MakeRunner("F");
    EXPECT_EQ(nullptr, runner->StartCoroutineByName("Nothing", nullptr)) << "finished in its first step";
    EXPECT_EQ(0u, runner->GetCoroutineCount());

    LogCapture log;
    EXPECT_EQ(nullptr, runner->StartCoroutineByName("Missing", nullptr));
    EXPECT_EQ(1u, log.Count("Coroutine 'Missing' couldn't be started!"));

    runner->StartCoroutineByName("Throws", nullptr);
    Frame();
    EXPECT_EQ(0u, runner->GetCoroutineCount()) << "an exception ends it";

    // A yielded enumerator that cannot start: the outer one stays listed,
    // never resumed, and is freed when stopped.
    Script(runner)->m_Yielded = sys::New<NotAnEnumerator>();
    runner->StartCoroutineByName("YieldsNonEnumerator", nullptr);
    EXPECT_EQ(1u, log.Count("Coroutine couldn't be started!"));
    Frame();
    EXPECT_EQ(Calls{}, Only(Take(), "after"));
    EXPECT_EQ(1u, runner->GetCoroutineCount());
    runner->StopAllCoroutines();
    EXPECT_EQ(0u, runner->GetCoroutineCount());
}
} // namespace
