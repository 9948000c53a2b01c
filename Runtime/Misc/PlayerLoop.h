#pragma once
// The player loop: everything the engine does in one frame, as a tree (the
// root, seven phases, the systems under them) stored depth-first in one
// array. The default tree is built on the first run; a replacement tree can
// be built in a spare array and installed as pending, and is swapped in at
// the next run. Main thread only.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

struct PlayerLoopNode
{
    core::string name; // never read; empty in the default tree
    // Nodes after this one that belong to its subtree, all levels.
    uint64_t descendantCount = 0;
    ScriptingClassPtr type = nullptr;
    ScriptingGCHandle updateDelegate; // target of updateMethod
    ScriptingMethodPtr updateMethod = nullptr;
    // An entry of GetPlayerLoopCallbacks(), read at call time; a null entry
    // does nothing.
    PlayerLoopFunction* updateFunction = nullptr;
    // When set, the children repeat while it answers true.
    bool (*loopCondition)() = nullptr;

    PlayerLoopNode() = default;
    PlayerLoopNode(PlayerLoopNode&& other) noexcept;
    // A copy holds a handle of its own on the same delegate target.
    PlayerLoopNode(const PlayerLoopNode& other);
    PlayerLoopNode& operator=(const PlayerLoopNode&) = delete;
    ~PlayerLoopNode() { updateDelegate.Release(); }

    bool IsSystem() const { return updateFunction != nullptr || updateMethod != nullptr; }
};

typedef dynamic_array<PlayerLoopNode> PlayerLoopNodeArray;

// One frame of the current tree. A call from inside a running frame logs an
// error and does nothing.
void PlayerLoopRun();
// The world-is-playing flag as the current (or last) run found it.
bool PlayerLoopEntryState();
bool PlayerFrameIsRegularStep();
void SetPlayerFrameIsRegularStep(bool regular);

void BuildDefaultPlayerLoop();
void InitDefaultPlayerLoopSystemTypes(PlayerLoopCallbacks& callbacks);
// Frees both spare arrays and makes the default tree pending.
void ResetPlayerLoopToDefault();
// Back to the state before the first run.
void CleanupPlayerLoop();

// Replacement trees: build into the spare array this names (it is not the
// one the current replacement runs from), then make its root pending.
PlayerLoopNodeArray& GetPlayerLoopReplacementArray();
void SetPendingPlayerLoop(PlayerLoopNode* root);

// State, for inspection.
const PlayerLoopNodeArray& GetDefaultPlayerLoop();
const PlayerLoopNodeArray& GetPlayerLoopSpareArray(int index);
PlayerLoopNode* GetCurrentPlayerLoopRoot();
PlayerLoopNode* GetPendingPlayerLoopRoot();
