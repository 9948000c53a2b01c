#pragma once
// The update managers: per execution order, the behaviours that want a
// per-frame call, and one pass over them when the player loop asks. Passes
// tolerate behaviours joining and leaving while they run. Main thread.
#include <cstdint>
#include <map>

#include "Runtime/GameCode/Behaviour.h"

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    // Frees the list heads; the nodes belong to the behaviours.
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // The pass.
    virtual void Update() = 0;

    // Appends the node to the pending list of its execution order (leaving
    // whatever list it was in): it is first called in the next pass.
    void MoveToQueue(BehaviourListNode& node, int32_t executionOrder);
    // Unlinks the node from whichever list holds it.
    void RemoveFromQueue(BehaviourListNode& node);
    // Pending lists move to the end of their active lists.
    void IntegrateLists();

protected:
    template<void (Behaviour::*Call)()>
    void CommonUpdate();

private:
    struct Lists
    {
        BehaviourListLink active;
        BehaviourListLink pending;
    };
    std::map<int32_t, Lists*> m_Lists;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Created and destroyed with the others; nothing queues into it.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// False before engine start and after shutdown destroyed the managers.
bool BehaviourManagersExist();
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
