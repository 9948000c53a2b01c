#include "Runtime/Mono/Coroutine.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "platform/scripting-runtime/ScriptClass.h"

namespace
{
int32_t g_LiveCoroutines = 0;

int32_t OwnerID(const NativeCoroutine* coroutine)
{
    return coroutine->owner != nullptr ? coroutine->owner->GetInstanceID() : 0;
}

// The first field of a scripting object (after the two header words).
template<class T>
T FirstField(ScriptingObjectPtr object)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(object) + kScriptingCachedPtrOffset, sizeof(T));
    return value;
}

void File(NativeCoroutine* coroutine, uint32_t mode, float delay)
{
    GetDelayedCallManager().CallDelayed(NativeCoroutine::Continue, OwnerID(coroutine), coroutine,
                                        NativeCoroutine::CleanupCallback, mode, delay, 0.0f);
}

void CancelContinuations(int32_t ownerID, DelayedCallManager::Match match, void* userData)
{
    GetDelayedCallManager().CancelCallDelayed(ownerID, NativeCoroutine::Continue, match, userData);
}

bool IsA(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && ScriptingClassIsSubclassOf(klass, base);
}

void FreeRecord(NativeCoroutine* coroutine)
{
    --g_LiveCoroutines;
    delete coroutine;
}

// The operation's completion resumes the coroutine. The callback takes
// over the reference its clean-up would drop (the step may free the record
// or yield another operation), so the operation runs no clean-up after it.
void ContinueFromOperation(Object* owner, void* userData)
{
    NativeCoroutine* coroutine = static_cast<NativeCoroutine*>(userData);
    coroutine->awaitingOperation = false;
    if (coroutine->asyncOperation != nullptr)
        coroutine->asyncOperation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
    if (NativeCoroutine::Continue(owner, userData) != 0)
        NativeCoroutine::Release(coroutine);
}

// Only when the waiting behaviour is gone: the callback was skipped.
void OperationCleanup(void* userData)
{
    NativeCoroutine* coroutine = static_cast<NativeCoroutine*>(userData);
    coroutine->awaitingOperation = false;
    NativeCoroutine::Release(coroutine);
}
} // namespace

int32_t NativeCoroutineLiveCount()
{
    return g_LiveCoroutines;
}

void NativeCoroutine::RemoveFromList()
{
    if (!IsInList())
        return;
    prev->next = next;
    next->prev = prev;
    next = prev = nullptr;
}

bool NativeCoroutine::Release(NativeCoroutine* coroutine)
{
    if (coroutine->refCount <= 0)
        return false;
    if (--coroutine->refCount > 0)
        return true;
    coroutine->done = 1;
    if (NativeCoroutine* waiting = coroutine->waiting)
    {
        coroutine->waiting = nullptr;
        if (waiting->awaited == coroutine)
            waiting->awaited = nullptr;
        Release(waiting);
    }
    if (NativeCoroutine* awaited = coroutine->awaited)
    {
        if (awaited->waiting == coroutine)
            awaited->waiting = nullptr;
        coroutine->awaited = nullptr;
    }
    coroutine->RemoveFromList();
    if (AsyncOperation* operation = coroutine->asyncOperation)
    {
        if (coroutine->awaitingOperation)
            operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
        coroutine->awaitingOperation = false;
        coroutine->asyncOperation = nullptr;
        operation->Release();
    }
    coroutine->enumerator.Release();
    if (coroutine->heldByHandle == 0)
        FreeRecord(coroutine);
    return false;
}

void NativeCoroutine::CleanupCallback(void* userData)
{
    Release(static_cast<NativeCoroutine*>(userData));
}

int32_t NativeCoroutine::Continue(Object* owner, void* userData)
{
    NativeCoroutine* coroutine = static_cast<NativeCoroutine*>(userData);
    if (owner != nullptr && owner == coroutine->owner)
        return Run(coroutine, nullptr) ? 1 : 0;
    LOG_ERROR_OBJ(owner != nullptr ? owner->GetInstanceID() : 0, "Coroutine continue failure");
    return 1;
}

bool NativeCoroutine::Run(NativeCoroutine* coroutine, bool* exceptionRaised)
{
    ++coroutine->refCount;
    uint8_t moved = 0;
    ScriptingInvocation invocation;
    invocation.InitWithMethod(GetCoreScriptingClasses().SetupCoroutine_InvokeMoveNext);
    invocation.AddObject(coroutine->enumerator.Resolve());
    invocation.AddIntPtr(reinterpret_cast<intptr_t>(&moved));
    invocation.objectInstanceID = OwnerID(coroutine);
    ScriptingExceptionPtr exception = nullptr;
    if (invocation.method != nullptr)
        invocation.Invoke(&exception);
    const bool stepped = moved != 0 && exception == nullptr;

    const int32_t count = coroutine->refCount;
    Release(coroutine);
    if (count == 1)
        return false;
    if (exceptionRaised != nullptr)
        *exceptionRaised = exception != nullptr;
    if (exception != nullptr)
        return true;
    if (stepped)
    {
        if (coroutine->owner != nullptr)
            ProcessCurrent(coroutine);
        return true;
    }

    // Finished: the coroutine waiting for this one resumes in this call.
    ++coroutine->refCount;
    if (NativeCoroutine* waiting = coroutine->waiting)
    {
        coroutine->waiting = nullptr;
        waiting->awaited = nullptr;
        if (waiting->owner != nullptr)
        {
            coroutine->done = 1;
            Run(waiting, nullptr);
        }
        Release(waiting);
    }
    const int32_t last = coroutine->refCount;
    Release(coroutine);
    return last != 1;
}

void NativeCoroutine::ProcessCurrent(NativeCoroutine* coroutine)
{
    ScriptingObjectPtr enumerator = coroutine->enumerator.Resolve();
    ScriptingInvocation invocation;
    invocation.InitWithMethod(coroutine->current);
    if (ScriptingClassIsValueType(ScriptingMethodGetClass(coroutine->current)))
        invocation.rawTarget = ScriptingUnboxData(enumerator);
    else
        invocation.target = enumerator;
    invocation.objectInstanceID = OwnerID(coroutine);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr value = invocation.Invoke(&exception);
    if (exception != nullptr)
        return;
    if (value != nullptr)
    {
        HandleYieldedValue(coroutine, value);
        return;
    }
    ++coroutine->refCount;
    File(coroutine, kDelayedDynamicFrameRate | kDelayedWaitForNextFrame, 0.0f);
}

void NativeCoroutine::HandleYieldedValue(NativeCoroutine* coroutine, ScriptingObjectPtr value)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ScriptingClassPtr klass = ScriptingObjectGetClass(value);
    constexpr uint32_t kNextFrame = kDelayedDynamicFrameRate | kDelayedWaitForNextFrame;

    if (IsA(klass, core.WaitForSeconds))
    {
        ++coroutine->refCount;
        float seconds = FirstField<float>(value);
        if (std::isnan(seconds))
        {
            LOG_ERROR_OBJ(OwnerID(coroutine), "float.NaN has been passed into WaitForSeconds which will result in an "
                                              "infinite wait time.");
            // The delayed-call clock would take a NaN time as due at once.
            seconds = std::numeric_limits<float>::infinity();
        }
        File(coroutine, kNextFrame, seconds);
        return;
    }
    if (IsA(klass, core.WaitForFixedUpdate))
    {
        ++coroutine->refCount;
        File(coroutine, kDelayedFixedFrameRate, 0.0f);
        return;
    }
    if (IsA(klass, core.WaitForEndOfFrame))
    {
        ++coroutine->refCount;
        File(coroutine, kDelayedEndOfFrame, -1.0f);
        return;
    }
    if (IsA(klass, GetCommonScriptingClasses().iEnumerator))
    {
        ++coroutine->refCount;
        NativeCoroutine* nested = nullptr;
        if (!coroutine->owner->CreateCoroutine(value, nullptr, &nested))
        {
            // Never resumed; the reference goes when the coroutine is stopped.
            coroutine->failedNestedReference = true;
            return;
        }
        if (nested != nullptr)
        {
            nested->nested = 1;
            coroutine->nested = 1;
            nested->waiting = coroutine;
            coroutine->awaited = nested;
        }
        else
            File(coroutine, kNextFrame, 0.0f);
        return;
    }
    if (IsA(klass, core.Coroutine))
    {
        NativeCoroutine* other = FirstField<NativeCoroutine*>(value);
        if (other != nullptr)
        {
            if (other->done)
            {
                Continue(coroutine->owner, coroutine);
                return;
            }
            if (other->waiting == nullptr)
            {
                ++coroutine->refCount;
                other->waiting = coroutine;
                coroutine->awaited = other;
                return;
            }
            LOG_WITH_MODE(LogMode::kLog, OwnerID(coroutine),
                          "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
                          "wait for another coroutine!");
            return;
        }
    }
    if (IsA(klass, core.AsyncOperation))
        if (AsyncOperation* operation = FirstField<AsyncOperation*>(value))
        {
            ++coroutine->refCount;
            if (!operation->IsDone() && !operation->HasCompletionCallback())
            {
                operation->SetCompletionCallback(ContinueFromOperation, coroutine->owner, coroutine, OperationCleanup);
                if (coroutine->asyncOperation != nullptr)
                    coroutine->asyncOperation->Release();
                coroutine->asyncOperation = operation;
                coroutine->awaitingOperation = true;
                operation->AddRef();
                return;
            }
            if (!operation->IsDone())
                LOG_ERROR_OBJ(OwnerID(coroutine), "This asynchronous operation is already being yielded from another "
                                                  "coroutine. An asynchronous operation can only be yielded once.");
            File(coroutine, kNextFrame, 0.0f);
            return;
        }
    ++coroutine->refCount;
    File(coroutine, kNextFrame, 0.0f);
}

void NativeCoroutine::Cleanup(NativeCoroutine* coroutine)
{
    coroutine->RemoveFromList();
    MonoBehaviour* owner = coroutine->owner;
    coroutine->owner = nullptr;
    if (coroutine->failedNestedReference)
    {
        coroutine->failedNestedReference = false;
        Release(coroutine);
        return;
    }
    if (NativeCoroutine* awaited = coroutine->awaited)
    {
        awaited->waiting = nullptr;
        coroutine->awaited = nullptr;
        if (awaited->nested && coroutine->nested && awaited->owner != nullptr)
            CancelContinuations(OwnerID(awaited), MatchesCoroutine, awaited);
        (void)owner;
        Release(coroutine);
    }
    else if (coroutine->asyncOperation != nullptr && coroutine->awaitingOperation)
    {
        // The operation's callback held this reference: it no longer runs.
        coroutine->awaitingOperation = false;
        coroutine->asyncOperation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
        Release(coroutine);
    }
}

bool NativeCoroutine::MatchesMethodName(void* recordUserData, void* name)
{
    NativeCoroutine* coroutine = static_cast<NativeCoroutine*>(recordUserData);
    return coroutine->method != nullptr && name != nullptr &&
           std::strcmp(ScriptingMethodGetName(coroutine->method), static_cast<const char*>(name)) == 0;
}

bool NativeCoroutine::MatchesEnumerator(void* recordUserData, void* enumerator)
{
    NativeCoroutine* coroutine = static_cast<NativeCoroutine*>(recordUserData);
    if (coroutine->enumerator.Resolve() == enumerator)
        return true;
    return coroutine->nested && coroutine->waiting != nullptr && coroutine->waiting->enumerator.Resolve() == enumerator;
}

bool NativeCoroutine::MatchesCoroutine(void* recordUserData, void* other)
{
    NativeCoroutine* coroutine = static_cast<NativeCoroutine*>(recordUserData);
    return coroutine == other || (coroutine->nested && coroutine->waiting == other);
}

ScriptingObjectPtr NativeCoroutine::WrapInScriptingHandle(NativeCoroutine* coroutine)
{
    ScriptingClassPtr klass = GetCoreScriptingClasses().Coroutine;
    if (coroutine == nullptr || klass == nullptr)
        return nullptr;
    ScriptingObjectPtr handle = ScriptingNewObject(klass);
    if (handle == nullptr)
        return nullptr;
    coroutine->heldByHandle = 1;
    std::memcpy(reinterpret_cast<char*>(handle) + kScriptingCachedPtrOffset, &coroutine, sizeof(coroutine));
    return handle;
}

NativeCoroutine* NativeCoroutine::FromScriptingHandle(ScriptingObjectPtr handle)
{
    return handle != nullptr ? FirstField<NativeCoroutine*>(handle) : nullptr;
}

void CoroutineCleanupCoroutineGC(NativeCoroutine* coroutine)
{
    if (coroutine == nullptr || coroutine->heldByHandle == 0)
        return;
    if (coroutine->refCount != 0)
    {
        coroutine->heldByHandle = 0;
        return;
    }
    // A record still linked would leave its owner's list pointing at freed
    // memory.
    if (coroutine->IsInList())
    {
        LOG_ERROR("coroutine->IsInList()");
        coroutine->RemoveFromList();
    }
    FreeRecord(coroutine);
}

// --- the behaviour's side ------------------------------------------------------------------

bool MonoBehaviour::CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method, NativeCoroutine** pending)
{
    *pending = nullptr;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingMethodPtr moveNext = ScriptingObjectGetVirtualMethod(enumerator, common.iEnumeratorMoveNext);
    ScriptingMethodPtr current = ScriptingObjectGetVirtualMethod(enumerator, common.iEnumeratorCurrent);
    const int32_t id = GetInstanceID();
    // The interface's own methods come back when the class has no override.
    auto implemented = [](ScriptingMethodPtr method) { return method != nullptr && method->thunk != nullptr; };
    if (enumerator == nullptr || !implemented(moveNext) || !implemented(current))
    {
        if (method != nullptr)
            LOG_WITH_MODE(LogMode::kLog, id, "Coroutine '%s' couldn't be started!", ScriptingMethodGetName(method));
        else
            LOG_WITH_MODE(LogMode::kLog, id, "Coroutine couldn't be started!");
        return false;
    }
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && (go->GetActivationState() & GameObject::kDeactivatingComponents) != 0)
    {
        if (method != nullptr)
            LOG_ERROR_OBJ(id, "Coroutine '%s' couldn't be started because the game object '%s' is being deactivated!",
                          ScriptingMethodGetName(method), GetName());
        else
            LOG_ERROR_OBJ(id, "Coroutine couldn't be started because the game object '%s' is being deactivated!",
                          GetName());
        return false;
    }
    NativeCoroutine* coroutine = new NativeCoroutine();
    ++g_LiveCoroutines;
    coroutine->enumerator.AcquireStrong(enumerator);
    coroutine->method = method;
    coroutine->moveNext = moveNext;
    coroutine->current = current;
    coroutine->owner = this;
    coroutine->next = m_Coroutines.next;
    coroutine->prev = &m_Coroutines;
    m_Coroutines.next->prev = coroutine;
    m_Coroutines.next = coroutine;

    bool raised = false;
    NativeCoroutine::Run(coroutine, &raised);
    const int32_t count = coroutine->refCount;
    NativeCoroutine::Release(coroutine);
    if (count > 1)
    {
        *pending = coroutine;
        return true;
    }
    return !raised;
}

NativeCoroutine* MonoBehaviour::CreateCoroutineByName(const char* name, ScriptingObjectPtr argument)
{
    const int32_t id = GetInstanceID();
    if (!IsGameObjectActive())
    {
        LOG_ERROR_OBJ(id, "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!",
                      name != nullptr ? name : "", GetName());
        return nullptr;
    }
    ScriptingMethodPtr method = FindMethod(name);
    if (method == nullptr)
    {
        LOG_ERROR_OBJ(id, "Coroutine '%s' couldn't be started!", name != nullptr ? name : "");
        return nullptr;
    }
    return InvokeMethodOrCoroutine(method, argument);
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineByName(const char* name, ScriptingObjectPtr argument)
{
    return NativeCoroutine::WrapInScriptingHandle(CreateCoroutineByName(name, argument));
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator)
{
    if (!IsGameObjectActive())
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Coroutine couldn't be started because the the game object '%s' is inactive!",
                      GetName());
        return nullptr;
    }
    NativeCoroutine* pending = nullptr;
    CreateCoroutine(enumerator, nullptr, &pending);
    return NativeCoroutine::WrapInScriptingHandle(pending);
}

NativeCoroutine* MonoBehaviour::StartCoroutineFromReturnValue(ScriptingMethodPtr method, ScriptingObjectPtr returned)
{
    if (!ScriptingMethodReturnsEnumerator(method))
        return nullptr;
    NativeCoroutine* pending = nullptr;
    CreateCoroutine(returned, method, &pending);
    return pending;
}

void MonoBehaviour::StopCoroutineByName(const char* name)
{
    if (name == nullptr)
        return;
    CancelContinuations(GetInstanceID(), NativeCoroutine::MatchesMethodName, const_cast<char*>(name));
    for (CoroutineListLink* link = m_Coroutines.next; link != &m_Coroutines; link = link->next)
    {
        NativeCoroutine* coroutine = static_cast<NativeCoroutine*>(link);
        if (NativeCoroutine::MatchesMethodName(coroutine, const_cast<char*>(name)))
        {
            NativeCoroutine::Cleanup(coroutine);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutineFromEnumerator(ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    CancelContinuations(GetInstanceID(), NativeCoroutine::MatchesEnumerator, enumerator);
    for (CoroutineListLink* link = m_Coroutines.next; link != &m_Coroutines; link = link->next)
    {
        NativeCoroutine* coroutine = static_cast<NativeCoroutine*>(link);
        if (coroutine->enumerator.Resolve() == enumerator)
        {
            NativeCoroutine::Cleanup(coroutine);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutineByHandle(NativeCoroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    // Stopping a coroutine that finished (kept only by its handle) ends nothing.
    if (coroutine->refCount == 0)
        return;
    CancelContinuations(GetInstanceID(), NativeCoroutine::MatchesCoroutine, coroutine);
    if (coroutine->refCount > 0)
        NativeCoroutine::Cleanup(coroutine);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_Coroutines.next == &m_Coroutines)
        return;
    if (GameManagerTable::Has(kDelayedCallManagerSlot))
        GetDelayedCallManager().CancelCallDelayed(GetInstanceID(), NativeCoroutine::Continue, nullptr, nullptr);
    while (m_Coroutines.next != &m_Coroutines)
        NativeCoroutine::Cleanup(static_cast<NativeCoroutine*>(m_Coroutines.next));
}

size_t MonoBehaviour::GetCoroutineCount() const
{
    size_t count = 0;
    for (const CoroutineListLink* link = m_Coroutines.next; link != &m_Coroutines; link = link->next)
        ++count;
    return count;
}
