#pragma once
// The native record of a running coroutine: an enumerator a script
// component steps once per continuation. Each pending continuation (a
// delayed call, an operation's completion callback, the waiting link of an
// awaited coroutine) holds one reference; a scripting Coroutine handle keeps
// the record allocated after the last one went. Main thread only.
#include <cstdint>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class AsyncOperation;

// Delayed-call modes of continuations.
enum DelayedCallMode : uint32_t
{
    kDelayedFixedFrameRate = 1,
    kDelayedDynamicFrameRate = 2,
    kDelayedStartupFrame = 4,
    kDelayedWaitForNextFrame = 8,
    kDelayedEndOfFrame = 32,
};

struct NativeCoroutine : CoroutineListLink
{
    ScriptingGCHandle enumerator;
    ScriptingMethodPtr method = nullptr;
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr current = nullptr;
    MonoBehaviour* owner = nullptr;
    int32_t refCount = 1;
    int32_t heldByHandle = 0;
    uint8_t done = 0;
    uint8_t nested = 0;
    NativeCoroutine* waiting = nullptr;
    NativeCoroutine* awaited = nullptr;
    AsyncOperation* asyncOperation = nullptr;
    // The operation's completion callback still holds a reference.
    bool awaitingOperation = false;
    // The reference taken for a nested enumerator that could not start.
    bool failedNestedReference = false;

    bool IsInList() const { return next != nullptr; }
    void RemoveFromList();

    // One step: MoveNext, then what the yielded value asks for. Answers
    // whether the record is still in use.
    static bool Run(NativeCoroutine* coroutine, bool* exceptionRaised);
    static void ProcessCurrent(NativeCoroutine* coroutine);
    static void HandleYieldedValue(NativeCoroutine* coroutine, ScriptingObjectPtr value);
    // Delayed-call callback and clean-up of every continuation.
    static int32_t Continue(Object* owner, void* userData);
    static void CleanupCallback(void* userData);
    // Drops one reference; answers whether the record is still in use.
    static bool Release(NativeCoroutine* coroutine);
    // A stop: unlinked and ownerless at once.
    static void Cleanup(NativeCoroutine* coroutine);

    static bool MatchesMethodName(void* recordUserData, void* name);
    static bool MatchesEnumerator(void* recordUserData, void* enumerator);
    static bool MatchesCoroutine(void* recordUserData, void* coroutine);

    // A scripting Coroutine object pointing at the record (null stays null).
    static ScriptingObjectPtr WrapInScriptingHandle(NativeCoroutine* coroutine);
    // The record of a scripting Coroutine object (its first field).
    static NativeCoroutine* FromScriptingHandle(ScriptingObjectPtr handle);
};

// The scripting Coroutine object was finalized.
void CoroutineCleanupCoroutineGC(NativeCoroutine* coroutine);
// Live records (tests check nothing leaks).
int32_t NativeCoroutineLiveCount();
