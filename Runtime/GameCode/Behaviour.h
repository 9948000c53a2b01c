#pragma once
// Behaviour: a component that can be enabled and disabled and that takes
// part in the per-frame passes while enabled on an active game object.
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"

class Behaviour;

struct BehaviourListLink
{
    BehaviourListLink* prev = nullptr;
    BehaviourListLink* next = nullptr;
};

// One per manager a behaviour can join, embedded in the behaviour; both
// links are null while it is in no list.
struct BehaviourListNode : BehaviourListLink
{
    explicit BehaviourListNode(Behaviour* owner) : behaviour(owner) {}
    bool IsInList() const { return next != nullptr; }
    Behaviour* behaviour;
};

class Behaviour : public Brume::Component
{
public:
    explicit Behaviour(MemLabelId label, ObjectCreationMode mode) : Brume::Component(label, mode) {}

    void AfterLoad(AfterLoadMode mode) override;
    void Deactivate(int mode) override;
    bool SupportsEnabled() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    void SetEnabled(bool enabled) override;

    // Called by the update, fixed-update and late-update passes.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // The subclass queues itself into the managers it needs, and leaves them.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    // Keeps membership equal to (enabled and `active`).
    void UpdateManagerMembership(bool active);
    bool IsAddedToManager() const { return m_IsAddedToManager != 0; }

    // The component part, then "m_Enabled" (UInt8) and alignment.
    DECLARE_OBJECT_SERIALIZE()

    BRUME_DECLARE_OBJECT_CLASS

private:
    uint8_t m_Enabled = 1;
    uint8_t m_IsAddedToManager = 0;
};
