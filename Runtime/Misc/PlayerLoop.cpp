#include "Runtime/Misc/PlayerLoop.h"

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
const int kPhaseSystemCounts[kPlayerLoopPhaseCount] = {5, 33, 12, 9, 4, 10, 39};
constexpr size_t kDefaultNodeCount = 1 + kPlayerLoopPhaseCount + kPlayerLoopSystemCount;

PlayerLoopCallbacks g_Callbacks;

struct LoopState
{
    PlayerLoopNodeArray defaultNodes{kMemManager};
    PlayerLoopNodeArray spare[2] = {PlayerLoopNodeArray(kMemManager), PlayerLoopNodeArray(kMemManager)};
    int spareIndex = 0;
    PlayerLoopNode* pending = nullptr;
    PlayerLoopNode* current = nullptr;
    bool running = false;
    // A reset asked for while a frame runs frees the spare arrays at the
    // next entry, not under the walk.
    bool freeSparesOnEntry = false;
    bool entryState = false;
    bool regularStep = false;
};

LoopState& State()
{
    static LoopState s_State;
    return s_State;
}

PlayerLoopNode* DefaultRoot(LoopState& state)
{
    return state.defaultNodes.empty() ? nullptr : &state.defaultNodes[0];
}

bool FixedUpdateCondition()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr && time->StepFixedTime();
}

void FreeSpare(int index)
{
    State().spare[index].clear_dealloc();
}

void RunSystem(PlayerLoopNode& node)
{
    if (node.updateFunction != nullptr)
    {
        if (PlayerLoopFunction function = *node.updateFunction)
            function();
        return;
    }
    ScriptingObjectPtr target = node.updateDelegate.GetWeakness() == kGCHandleStrong ? node.updateDelegate.Resolve()
                                : node.updateDelegate.HasHandle() ? ScriptingGCHandle::GetTarget(node.updateDelegate.GetHandle())
                                                                  : nullptr;
    ScriptingInvokeWithoutArguments(target, node.updateMethod);
}

void RunGroup(PlayerLoopNode* group)
{
    PlayerLoopNode* const end = group + 1 + group->descendantCount;
    for (;;)
    {
        if (group->loopCondition != nullptr && !group->loopCondition())
            return;
        for (PlayerLoopNode* child = group + 1; child < end;)
        {
            if (child->IsSystem())
            {
                RunSystem(*child);
                ++child;
            }
            else
            {
                RunGroup(child);
                child += 1 + child->descendantCount;
            }
        }
        if (group->loopCondition == nullptr)
            return;
    }
}

struct RunningFlag
{
    RunningFlag() { State().running = true; }
    ~RunningFlag() { State().running = false; }
};
}

PlayerLoopCallbacks& GetPlayerLoopCallbacks()
{
    return g_Callbacks;
}

PlayerLoopNode::PlayerLoopNode(PlayerLoopNode&& other) noexcept
    : name(other.name), descendantCount(other.descendantCount), type(other.type),
      updateDelegate(other.updateDelegate), updateMethod(other.updateMethod), updateFunction(other.updateFunction),
      loopCondition(other.loopCondition)
{
    // The handle moves with the node.
    other.updateDelegate = ScriptingGCHandle();
}

PlayerLoopNode::PlayerLoopNode(const PlayerLoopNode& other)
    : name(other.name), descendantCount(other.descendantCount), type(other.type), updateMethod(other.updateMethod),
      updateFunction(other.updateFunction), loopCondition(other.loopCondition)
{
    if (other.updateDelegate.HasHandle())
        updateDelegate.Acquire(other.updateDelegate.Resolve(), other.updateDelegate.GetWeakness());
}

void InitDefaultPlayerLoopSystemTypes(PlayerLoopCallbacks& callbacks)
{
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    const ScriptingClassPtr systemTypes[] = {
#define BRUME_SYSTEM_TYPE(phase, system) classes.phase##_##system,
        BRUME_PLAYER_LOOP_SYSTEMS(BRUME_SYSTEM_TYPE)
#undef BRUME_SYSTEM_TYPE
    };
    for (int i = 0; i < kPlayerLoopSystemCount; ++i)
        callbacks.systemTypes[i] = systemTypes[i];
}

void BuildDefaultPlayerLoop()
{
    LoopState& state = State();
    PlayerLoopNodeArray& nodes = state.defaultNodes;
    nodes.clear_dealloc();
    nodes.reserve(kDefaultNodeCount);
    nodes.resize(kDefaultNodeCount);
    InitDefaultPlayerLoopSystemTypes(g_Callbacks);

    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    const ScriptingClassPtr phaseTypes[kPlayerLoopPhaseCount] = {
        classes.Initialization, classes.EarlyUpdate,   classes.FixedUpdate,    classes.PreUpdate,
        classes.Update,         classes.PreLateUpdate, classes.PostLateUpdate,
    };
    PlayerLoopNode& root = nodes[0];
    root.descendantCount = 1;
    size_t next = 1;
    int system = 0;
    for (int phase = 0; phase < kPlayerLoopPhaseCount; ++phase)
    {
        PlayerLoopNode& phaseNode = nodes[next++];
        phaseNode.type = phaseTypes[phase];
        phaseNode.descendantCount = 0;
        if (phase == kPhaseFixedUpdate)
            phaseNode.loopCondition = &FixedUpdateCondition;
        for (int k = 0; k < kPhaseSystemCounts[phase]; ++k, ++system)
        {
            PlayerLoopNode& node = nodes[next++];
            node.type = g_Callbacks.systemTypes[system];
            node.updateFunction = &g_Callbacks.systems[system];
            ++phaseNode.descendantCount;
            ++root.descendantCount;
        }
        if (phase + 1 < kPlayerLoopPhaseCount)
            ++root.descendantCount;
    }

    state.current = &nodes[0];
    // Rebuilt after every cleanup: one registration is enough.
    FixedCallbackList<>& list = GetGlobalCallbacks().cleanupBegin;
    if (!list.Contains(&ResetPlayerLoopToDefault))
        list.Register(&ResetPlayerLoopToDefault);
}

void PlayerLoopRun()
{
    LoopState& state = State();
    if (state.running)
    {
        LOG_ERROR("An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. "
                  "Please contact Customer Support with a sample project so that we can reproduce the problem and "
                  "troubleshoot it.");
        return;
    }
    RunningFlag running;
    state.entryState = IsWorldPlaying();

    if (state.freeSparesOnEntry)
    {
        state.freeSparesOnEntry = false;
        // Unless a new replacement was made pending since.
        if (state.pending != nullptr && state.pending == DefaultRoot(state))
        {
            FreeSpare(0);
            FreeSpare(1);
        }
    }
    if (state.pending != nullptr)
    {
        state.spareIndex = 1 - state.spareIndex;
        FreeSpare(state.spareIndex);
        state.current = state.pending;
        state.pending = nullptr;
    }
    if (state.defaultNodes.empty())
        BuildDefaultPlayerLoop();

    RunGroup(state.current);
}

bool PlayerLoopEntryState()
{
    return State().entryState;
}

bool PlayerFrameIsRegularStep()
{
    return State().regularStep;
}

void SetPlayerFrameIsRegularStep(bool regular)
{
    State().regularStep = regular;
}

void ResetPlayerLoopToDefault()
{
    LoopState& state = State();
    state.pending = DefaultRoot(state);
    if (state.running)
    {
        state.freeSparesOnEntry = true;
        return;
    }
    FreeSpare(0);
    FreeSpare(1);
}

void CleanupPlayerLoop()
{
    LoopState& state = State();
    state.defaultNodes.clear_dealloc();
    state.current = nullptr;
    state.pending = nullptr;
    FreeSpare(0);
    FreeSpare(1);
    state.spareIndex = 0;
    state.freeSparesOnEntry = false;
}

PlayerLoopNodeArray& GetPlayerLoopReplacementArray()
{
    return State().spare[State().spareIndex];
}

void SetPendingPlayerLoop(PlayerLoopNode* root)
{
    State().pending = root;
}

const PlayerLoopNodeArray& GetDefaultPlayerLoop()
{
    return State().defaultNodes;
}

const PlayerLoopNodeArray& GetPlayerLoopSpareArray(int index)
{
    return State().spare[index];
}

PlayerLoopNode* GetCurrentPlayerLoopRoot()
{
    return State().current;
}

PlayerLoopNode* GetPendingPlayerLoopRoot()
{
    return State().pending;
}
