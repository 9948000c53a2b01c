#pragma once
// GameObject: a named scene entity owning an ordered component list (its
// Transform first), a layer, a tag and an active flag, with a cached
// active-in-hierarchy answer.
#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/dynamic_array.h"
#include "serialize/SharedNameString.h"

class AfterLoadQueue;
class Transform;
class MessageIdentifier;
struct MessageData;

// Links of the two lists of active game objects (circular, with sentinels).
struct ActiveListLink
{
    ActiveListLink* prev;
    ActiveListLink* next;
};

class GameObject : public EditorExtension
{
public:
    struct ComponentPair
    {
        uint32_t typeIndex;
        Brume::Component* component;
    };

    enum ActivationState : uint32_t
    {
        kIdle = 0,
        kActivatingChildren = 1,
        kActivatingComponents = 2,
        kDeactivatingChildren = 4,
        kDeactivatingComponents = 8,
        kBeingDestroyed = 16,
    };
    static constexpr uint8_t kActiveCacheUnknown = 255;

    explicit GameObject(MemLabelId label, ObjectCreationMode mode);
    // Releases the name and the list; the components are not destroyed.
    ~GameObject() override;

    void AfterLoad(AfterLoadMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(uint32_t value) override;

    // Component list primitives: no policy, the caller decided.
    void AddComponentInternal(Brume::Component* component);
    void AddComponentAtFront(Brume::Component* component);
    // Appends and sets the component's game object, without notification.
    void AppendComponentPair(Brume::Component* component);
    // Game object, hide flags, message mask, then AfterLoad (8 when active
    // in the hierarchy, else 0).
    void AttachComponent(Brume::Component* component);
    // The component is detached, not destroyed.
    void RemoveComponentAtIndex(size_t index);
    Brume::Component* QueryComponentByType(const TypeRecord* type) const;
    Brume::Component* QueryComponentByExactType(const TypeRecord* type) const;
    template<typename T>
    T* QueryComponent() const { return static_cast<T*>(QueryComponentByType(TypeOf<T>())); }
    size_t GetComponentCount() const { return m_Component.size(); }
    Brume::Component* GetComponentAtIndex(size_t i) const { return m_Component[i].component; }
    uint32_t GetComponentTypeIndexAtIndex(size_t i) const { return m_Component[i].typeIndex; }
    int GetComponentIndex(const Brume::Component* component) const;
    Transform* QueryTransform() const;

    uint64_t GetSceneMask() const;

    bool IsActiveInHierarchy() const;
    bool IsActiveIgnoringCache() const;
    bool IsSelfActive() const { return m_IsActive != 0; }
    void Activate();
    void Deactivate(int mode);
    void SetActive(bool active);
    // Re-runs the walk when the cached answer is known (after re-parenting).
    void RefreshActivation();
    bool IsActiveCacheKnown() const { return m_ActiveCache != kActiveCacheUnknown; }
    // Whether the walk would find this object's state changed: its cached
    // answer is unknown or differs from what its own flag and its parent say.
    bool IsActiveCacheStale() const;
    void InvalidateActiveCache()
    {
        m_ActiveCache = kActiveCacheUnknown;
        BumpFactsEpoch();
    }
    // Changes whenever a game object's components change or its active state
    // becomes unknown: what was learnt of game objects under one value (their
    // receivers, whether their state is known) holds while it stays (never 0).
    static uint32_t GetFactsEpoch() { return s_FactsEpoch.load(std::memory_order_relaxed); }
    // The walk over the hierarchy; components that become active are queued.
    void ActivateAwakeRecursively(int mode, AfterLoadQueue& queue);

    // Whether a component's class handles the message (the handler table);
    // kept between calls until the components or the table change.
    bool HasReceiverFor(int messageIndex) const
    {
        if (messageIndex >= 0 && messageIndex < 64 && m_ReceiverVersion == MessageHandlerRegistry::GetVersion())
            return (m_ReceiverMask >> messageIndex) & 1u;
        return FindReceiverFor(messageIndex);
    }

    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    // Stores the tag and moves the object to the matching active list.
    void SetTag(uint16_t tag);

    void BeginDestroy();
    bool IsDestroying() const { return (m_ActivationState & kBeingDestroyed) != 0; }
    uint32_t GetActivationState() const { return m_ActivationState; }

    uint32_t GetSupportedMessageMask() const { return m_SupportedMessages; }
    void UpdateMessageMask();
    void UpdateActiveListMembership();
    // Exactly one Transform, at index 0. Extra ones are merged into the kept
    // one; between a plain Transform and a RectTransform the latter stays.
    bool EnsureSingleTransform();
    // The Transform at index 0 hands its parent, children and hierarchy slot
    // to newTransform (a fresh one, when a Transform must become a
    // RectTransform or back) and is destroyed.
    void ReplaceTransform(Transform& newTransform);
    void CopyFieldsForClone(GameObject& target) const;

    void SendMessageToComponents(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);

    // Version 6: "m_Component" (left out of in-memory copies), "m_Layer",
    // "m_Name", "m_Tag", "m_IsActive".
    DECLARE_OBJECT_SERIALIZE()

    // Sentinels of the active lists: tag not 0, and tag 0.
    static ActiveListLink* GetActiveTaggedList();
    static ActiveListLink* GetActiveUntaggedList();
    static GameObject* FromActiveLink(ActiveListLink* link);

    BRUME_DECLARE_OBJECT_CLASS

private:
    struct ActiveListNode : ActiveListLink
    {
        GameObject* owner;
    };
    void Unlink();
    void InsertPair(size_t at, Brume::Component* component);
    bool FindReceiverFor(int messageIndex) const;
    void ForgetReceivers()
    {
        m_ReceiverVersion = 0;
        BumpFactsEpoch();
    }
    // Game objects are also made on the loading thread.
    static void BumpFactsEpoch()
    {
        if (s_FactsEpoch.fetch_add(1, std::memory_order_relaxed) + 1 == 0)
            s_FactsEpoch.fetch_add(1, std::memory_order_relaxed);
    }
    static std::atomic<uint32_t> s_FactsEpoch;
    template<class TransferFunction>
    void TransferComponents(TransferFunction& transfer);

    dynamic_array<ComponentPair> m_Component;
    uint64_t m_SceneMask;
    uint32_t m_Layer;
    uint16_t m_Tag;
    uint8_t m_IsActive;
    mutable uint8_t m_ActiveCache;
    uint32_t m_ActivationState;
    uint32_t m_SupportedMessages;
    // Messages 0 to 63 the components handle, for table version m_ReceiverVersion (0: none).
    mutable uint64_t m_ReceiverMask = 0;
    mutable uint32_t m_ReceiverVersion = 0;
    SharedNameString m_Name;
    ActiveListNode m_ActiveNode;
};

// Delivers to one component when its class supports the message.
void SendMessageToComponent(Brume::Component* component, const MessageIdentifier& message, MessageData& data);
