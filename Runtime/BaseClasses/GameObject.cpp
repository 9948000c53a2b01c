#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/CoreMessages.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/BrumeScene.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/basic_string.h"
#include "serialize/AfterLoadQueue.h"
#include "serialize/TransferKinds.h"

namespace
{
// Two sentinels in one block: [0] tagged, [1] untagged.
ActiveListLink* g_ActiveLists = nullptr;

void CreateActiveLists()
{
    if (g_ActiveLists != nullptr)
        return;
    g_ActiveLists = static_cast<ActiveListLink*>(BRUME_MALLOC(kMemBaseObject, 2 * sizeof(ActiveListLink)));
    for (int i = 0; i < 2; ++i)
        g_ActiveLists[i].prev = g_ActiveLists[i].next = &g_ActiveLists[i];
}

void DestroyActiveLists()
{
    if (g_ActiveLists == nullptr)
        return;
    // Objects still linked must not point at freed sentinels.
    for (int i = 0; i < 2; ++i)
    {
        ActiveListLink* s = &g_ActiveLists[i];
        for (ActiveListLink* l = s->next; l != s;)
        {
            ActiveListLink* next = l->next;
            l->prev = l->next = nullptr;
            l = next;
        }
    }
    BRUME_FREE(kMemBaseObject, g_ActiveLists);
    g_ActiveLists = nullptr;
}

// The kind the hierarchy dispatch is told when a game object's transform
// was replaced in its slot.
constexpr uint32_t kReplacedTransformKind = 16;

bool IsTransformIndex(uint32_t typeIndex)
{
    return Transform::s_TypeRecord.ContainsRuntimeIndex(typeIndex);
}
}

BRUME_IMPLEMENT_OBJECT_CLASS(GameObject, &EditorExtension::s_TypeRecord, "GameObject", "", 1, false, CreateActiveLists, nullptr, DestroyActiveLists)

std::atomic<uint32_t> GameObject::s_FactsEpoch{1};

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_Component(label), m_SceneMask(0x8000000000000000ull), m_Layer(0), m_Tag(0),
      m_IsActive(0), m_ActiveCache(kActiveCacheUnknown), m_ActivationState(kIdle), m_SupportedMessages(0)
{
    m_Name.SetEmpty();
    m_ActiveNode.prev = m_ActiveNode.next = nullptr;
    m_ActiveNode.owner = this;
    BumpFactsEpoch(); // a game object whose active state is not known yet
}

GameObject::~GameObject()
{
    Unlink();
}

ActiveListLink* GameObject::GetActiveTaggedList()
{
    return g_ActiveLists != nullptr ? &g_ActiveLists[0] : nullptr;
}

ActiveListLink* GameObject::GetActiveUntaggedList()
{
    return g_ActiveLists != nullptr ? &g_ActiveLists[1] : nullptr;
}

GameObject* GameObject::FromActiveLink(ActiveListLink* link)
{
    return static_cast<ActiveListNode*>(link)->owner;
}

void GameObject::AfterLoad(AfterLoadMode mode)
{
    if (mode == kAfterLoadFromFile)
        InvalidateActiveCache();
    UpdateMessageMask();
    UpdateActiveListMembership();
}

void GameObject::ResetToDefaults()
{
    m_Layer = 0;
    m_Tag = 0;
    m_SceneMask = 0x8000000000000000ull;
}

void GameObject::SetName(const char* name)
{
    m_Name.Create(name, GetMemoryLabel());
}

void GameObject::SetHideFlags(uint32_t value)
{
    SetHideFlagsBits(value);
    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].component->SetHideFlags(value);
}

// --- component list ---------------------------------------------------------

void GameObject::InsertPair(size_t at, Brume::Component* component)
{
    m_Component.insert(m_Component.begin() + at, ComponentPair{component->GetRuntimeTypeIndex(), component});
    ForgetReceivers();
}

void GameObject::AddComponentInternal(Brume::Component* component)
{
    InsertPair(m_Component.size(), component);
    AttachComponent(component);
}

void GameObject::AddComponentAtFront(Brume::Component* component)
{
    InsertPair(0, component);
    AttachComponent(component);
}

void GameObject::AppendComponentPair(Brume::Component* component)
{
    InsertPair(m_Component.size(), component);
    component->SetGameObjectInternal(this);
}

void GameObject::AttachComponent(Brume::Component* component)
{
    component->SetGameObjectInternal(this);
    component->SetHideFlags(GetHideFlags());
    UpdateMessageMask();
    component->AfterLoad(IsActiveInHierarchy() ? kAfterLoadActivated : kAfterLoadDefault);
}

void GameObject::RemoveComponentAtIndex(size_t index)
{
    Brume::Component* removed = m_Component[index].component;
    m_Component.erase(m_Component.begin() + index);
    ForgetReceivers();
    if (removed != nullptr)
        removed->SetGameObjectInternal(nullptr);
    MessageData data;
    data.type = &Brume::Component::s_TypeRecord;
    data.data = removed;
    SendMessageToComponents(kDidRemoveComponent, data);
    UpdateMessageMask();
}

Brume::Component* GameObject::QueryComponentByType(const TypeRecord* type) const
{
    for (const ComponentPair& pair : m_Component)
        if (type->ContainsRuntimeIndex(pair.typeIndex))
            return pair.component;
    return nullptr;
}

Brume::Component* GameObject::QueryComponentByExactType(const TypeRecord* type) const
{
    for (const ComponentPair& pair : m_Component)
        if (pair.typeIndex == type->runtimeTypeIndex)
            return pair.component;
    return nullptr;
}

int GameObject::GetComponentIndex(const Brume::Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component == component)
            return static_cast<int>(i);
    return -1;
}

Transform* GameObject::QueryTransform() const
{
    for (const ComponentPair& pair : m_Component)
        if (IsTransformIndex(pair.typeIndex))
            return static_cast<Transform*>(pair.component);
    return nullptr;
}

uint64_t GameObject::GetSceneMask() const
{
    Transform* transform = QueryTransform();
    BrumeScene* scene = transform != nullptr ? transform->GetScene() : nullptr;
    if (scene == nullptr)
        scene = GetSceneManager().GetSceneForNewRoots();
    return scene != nullptr ? scene->GetSceneMask() : ~uint64_t(0);
}

// --- activation -------------------------------------------------------------

bool GameObject::IsActiveInHierarchy() const
{
    if (m_ActiveCache != kActiveCacheUnknown)
        return m_ActiveCache != 0;
    bool self = m_IsActive != 0 && !IsPersistent();
    m_ActiveCache = self ? 1 : 0;
    Transform* transform = QueryTransform();
    if (transform == nullptr || transform->GetParent() == nullptr || transform->GetParent()->GetGameObjectPtr() == nullptr)
        return self;
    if (!self)
        return false;
    bool active = transform->GetParent()->GetGameObjectPtr()->IsActiveInHierarchy();
    m_ActiveCache = active ? 1 : 0;
    return active;
}

bool GameObject::IsActiveIgnoringCache() const
{
    for (const GameObject* go = this; go != nullptr;)
    {
        if (go->m_IsActive == 0)
            return false;
        Transform* transform = go->QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        go = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return true;
}

void GameObject::ActivateAwakeRecursively(int mode, AfterLoadQueue& queue)
{
    if (m_ActivationState & (kActivatingChildren | kActivatingComponents | kDeactivatingChildren | kDeactivatingComponents))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "GameObject is already being activated or deactivated.");
        return;
    }
    uint8_t oldCache = m_ActiveCache;
    m_ActiveCache = kActiveCacheUnknown;
    bool active = IsActiveInHierarchy();
    bool changed = oldCache == kActiveCacheUnknown || (oldCache != 0) != active;

    m_ActivationState = active ? kActivatingChildren : kDeactivatingChildren;
    // Children first, then the object's own components.
    if (Transform* transform = QueryTransform())
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                child->ActivateAwakeRecursively(mode, queue);
    }

    if (changed)
    {
        m_ActivationState = active ? kActivatingComponents : kDeactivatingComponents;
        // Callbacks may add or remove components: the count is reread.
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Brume::Component* component = m_Component[i].component;
            if (active)
            {
                component->SetGameObjectInternal(this);
                queue.Add(component);
            }
            else
                component->Deactivate(mode);
        }
        if (active)
            UpdateActiveListMembership();
        else
            Unlink();
    }
    m_ActivationState = kIdle;
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    if (m_ActivationState & kBeingDestroyed)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "GameObjects can not be made active when they are being destroyed.");
        return;
    }
    m_IsActive = 1;
    AfterLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursively(0, queue);
    queue.CallAfterLoadInExecutionOrder(kAfterLoadActivated);
}

void GameObject::Deactivate(int mode)
{
    if (!IsActiveInHierarchy())
    {
        m_IsActive = 0;
        return;
    }
    m_IsActive = 0;
    AfterLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursively(mode, queue);
    queue.CallAfterLoadInExecutionOrder(kAfterLoadActivated);
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

bool GameObject::IsActiveCacheStale() const
{
    if (m_ActiveCache == kActiveCacheUnknown)
        return true;
    bool active = m_IsActive != 0 && !IsPersistent();
    Transform* transform = QueryTransform();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    if (active && parent != nullptr && parent->GetGameObjectPtr() != nullptr)
        active = parent->GetGameObjectPtr()->IsActiveInHierarchy();
    return active != (m_ActiveCache != 0);
}

void GameObject::RefreshActivation()
{
    if (m_ActiveCache == kActiveCacheUnknown)
        return;
    AfterLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursively(0, queue);
    queue.CallAfterLoadInExecutionOrder(kAfterLoadActivated);
}

void GameObject::Unlink()
{
    if (m_ActiveNode.next == nullptr)
        return;
    m_ActiveNode.prev->next = m_ActiveNode.next;
    m_ActiveNode.next->prev = m_ActiveNode.prev;
    m_ActiveNode.prev = m_ActiveNode.next = nullptr;
}

void GameObject::UpdateActiveListMembership()
{
    Unlink();
    if (!IsActiveInHierarchy())
        return;
    ActiveListLink* sentinel = m_Tag != 0 ? GetActiveTaggedList() : GetActiveUntaggedList();
    if (sentinel == nullptr)
        return;
    m_ActiveNode.prev = sentinel;
    m_ActiveNode.next = sentinel->next;
    sentinel->next->prev = &m_ActiveNode;
    sentinel->next = &m_ActiveNode;
}

// --- layers, tags, destruction --------------------------------------------

void GameObject::SetLayer(uint32_t layer)
{
    if (layer >= 32)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = layer;
    MessageData data;
    SendMessageToComponents(kLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    if (m_ActiveNode.next != nullptr)
        UpdateActiveListMembership();
}

void GameObject::BeginDestroy()
{
    m_ActivationState = kBeingDestroyed;
    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].component->BeforeDestroyComponent();
}

void GameObject::UpdateMessageMask()
{
    ForgetReceivers();
    uint32_t old = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_ActivationState & kBeingDestroyed)
        return;
    uint32_t mask = 0;
    for (const ComponentPair& pair : m_Component)
        mask |= pair.component->GetImplementedMessageMask();
    m_SupportedMessages = mask;
    if (mask != old)
        for (size_t i = 0; i < m_Component.size(); ++i)
            m_Component[i].component->OnMessageMaskChanged(mask);
}

void GameObject::CopyFieldsForClone(GameObject& target) const
{
    target.m_Layer = m_Layer;
    target.m_Tag = m_Tag;
    target.m_IsActive = m_IsActive;
    target.m_Name.Assign(m_Name);
    target.InvalidateActiveCache();
}

// --- consistency --------------------------------------------------------------

void GameObject::CheckConsistency()
{
    ForgetReceivers();
    int32_t id = GetInstanceID();
    // 1. Duplicates: the first entry stays.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        int32_t first = m_Component[i].component != nullptr ? m_Component[i].component->GetInstanceID() : 0;
        for (size_t j = i + 1; j < m_Component.size();)
        {
            Brume::Component* other = m_Component[j].component;
            if ((other != nullptr ? other->GetInstanceID() : 0) == first)
            {
                LOG_ERROR_OBJ(id, "Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                              "GameObject", GetName(), other != nullptr ? other->GetClassName() : "null");
                m_Component.erase(m_Component.begin() + j);
            }
            else
                ++j;
        }
    }
    // 2. Components that can be neither found nor loaded.
    for (size_t i = 0; i < m_Component.size();)
    {
        Brume::Component* c = m_Component[i].component;
        if (c != nullptr && !InstanceIdExistsOrLoadable(c->GetInstanceID()))
        {
            LOG_ERROR_OBJ(id, "Component could not be loaded when loading game object. Cleaning up!");
            m_Component.erase(m_Component.begin() + i);
        }
        else
            ++i;
    }
    // 3. Type indices from the components.
    for (ComponentPair& pair : m_Component)
        pair.typeIndex = pair.component != nullptr ? pair.component->GetRuntimeTypeIndex() : kUndefinedRuntimeTypeIndex;
    // 4. Back-references.
    for (size_t i = 0; i < m_Component.size();)
    {
        ComponentPair& pair = m_Component[i];
        Brume::Component* c = pair.component;
        if (c != nullptr && c->GetGameObjectPtr() == this)
        {
            ++i;
            continue;
        }
        if (c != nullptr && c->GetGameObjectPtr() == nullptr)
        {
            LOG_ERROR_OBJ(id, "Component (%s) has a broken GameObject reference. Fixing!", c->GetClassName());
            c->SetGameObjectInternal(this);
            ++i;
            continue;
        }
        const TypeRecord* type = GetTypeRecordByRuntimeIndex(pair.typeIndex);
        const char* className = c != nullptr ? c->GetClassName() : (type != nullptr ? type->className : "null");
        LOG_ERROR_OBJ(id, "Failed to load component (%s)! Removing it!", className);
        if (c != nullptr)
            c->SetHideFlags(61);
        m_Component.erase(m_Component.begin() + i);
    }
    ForgetReceivers();
    // 5. One Transform at the front.
    int32_t transforms = 0;
    for (const ComponentPair& pair : m_Component)
        transforms += IsTransformIndex(pair.typeIndex) ? 1 : 0;
    EnsureSingleTransform();
    if (transforms > 1)
    {
        if (IsPersistent())
            LOG_ERROR_OBJ(id, "Prefab has multiple Transform components! Removing them automatically would not be safe.");
        else
            LOG_ERROR_OBJ(id, "GameObject has multiple Transform components! Merged into single one.");
    }
}

bool GameObject::EnsureSingleTransform()
{
    int kept = -1;
    bool merged = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        if (!IsTransformIndex(m_Component[i].typeIndex))
        {
            ++i;
            continue;
        }
        if (kept < 0)
        {
            kept = static_cast<int>(i++);
            continue;
        }
        if (IsPersistent())
            return false;
        Transform* keeper = static_cast<Transform*>(m_Component[kept].component);
        Transform* newcomer = static_cast<Transform*>(m_Component[i].component);
        if (merged || m_Component[kept].typeIndex == m_Component[i].typeIndex)
        {
            // The newcomer goes; the kept one keeps its own placement.
            newcomer->MergeInto(*keeper);
            RemoveComponentAtIndex(i);
            Object::DestroyAndFree(newcomer);
        }
        else
        {
            // A plain Transform against a RectTransform: the rect transform
            // survives with the plain one's placement, whichever came first.
            Transform* rect = keeper->Is<RectTransform>() ? keeper : newcomer;
            Transform* plain = rect == keeper ? newcomer : keeper;
            plain->MergeInto(*rect);
            rect->TakeLocalValuesFrom(*plain);
            RemoveComponentAtIndex(static_cast<size_t>(GetComponentIndex(plain)));
            Object::DestroyAndFree(plain);
            kept = GetComponentIndex(rect);
            i = static_cast<size_t>(kept) + 1;
        }
        merged = true;
    }
    if (kept < 0)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Transform component could not be found on game object. Adding one!");
        if (AddComponent(*this, &Transform::s_TypeRecord, nullptr, nullptr) == nullptr)
            return false;
        kept = GetComponentIndex(QueryTransform());
    }
    if (kept > 0)
    {
        ComponentPair pair = m_Component[kept];
        m_Component.erase(m_Component.begin() + kept);
        m_Component.insert(m_Component.begin(), pair);
    }
    return true;
}

void GameObject::ReplaceTransform(Transform& newTransform)
{
    Transform* old = m_Component.empty() ? nullptr : static_cast<Transform*>(m_Component[0].component);
    if (old == nullptr || !IsTransformIndex(m_Component[0].typeIndex) || old == &newTransform)
        return;
    old->HandOverTo(newTransform);
    m_Component[0] = ComponentPair{newTransform.GetRuntimeTypeIndex(), &newTransform};
    ForgetReceivers();
    old->SetGameObjectInternal(nullptr);
    // A rect transform takes its placement from the old local position.
    if (newTransform.Is<RectTransform>() && newTransform.GetHierarchy() != nullptr)
        static_cast<RectTransform&>(newTransform).UpdateAnchoredPositionFromLocal(false);
    AttachComponent(&newTransform);
    Object::DestroyAndFree(old);
    TransformAccess slot = newTransform.GetHierarchySlot();
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::GetInstance())
        dispatch->DispatchSelf(*slot.hierarchy, static_cast<int32_t>(slot.index), kReplacedTransformKind);
}

// --- serialization -------------------------------------------------------------

namespace
{
// One entry of the stored component list.
struct SerializedComponentPair
{
    PPtr<Brume::Component> component;
};
}

template<>
struct SerializeTraits<SerializedComponentPair>
{
    static const char* GetTypeString() { return "ComponentPair"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return true; }
    // A file index and a local identifier: counts read from data are
    // checked against the bytes left at this size per entry.
    static constexpr uint32_t MinimumStreamSize() { return 12; }

    template<class TransferFunction>
    static void Transfer(SerializedComponentPair& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.component, "component");
    }
};

template<class TransferFunction>
void GameObject::TransferComponents(TransferFunction& transfer)
{
    dynamic_array<SerializedComponentPair> stored(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
    {
        stored.resize(m_Component.size());
        for (size_t i = 0; i < m_Component.size(); ++i)
            stored[i].component = PPtr<Brume::Component>(m_Component[i].component);
    }
    transfer.Transfer(stored, "m_Component", TransferMetaFlags::StrongReference | 0x1);
    if (!TransferUpdatesReferences(transfer))
        return;
    // Only components are kept, each with its own class's index.
    const bool threaded = transfer.HasOption(TransferOptions::NoReferenceLoading);
    m_Component.clear();
    ForgetReceivers();
    for (const SerializedComponentPair& pair : stored)
    {
        Object* target = ResolveInstanceId(pair.component.GetInstanceID(), threaded);
        if (target != nullptr && target->Is<Brume::Component>())
            m_Component.push_back(ComponentPair{target->GetRuntimeTypeIndex(), static_cast<Brume::Component*>(target)});
    }
}

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    transfer.SetVersion(6);
    // Links between game objects and components travel with the object's
    // file, not with an in-memory copy of it.
    if (!transfer.HasOption(TransferOptions::InMemoryCopy))
        TransferComponents(transfer);
    transfer.Transfer(m_Layer, "m_Layer");
    core::string name(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
        name = m_Name.c_str();
    transfer.Transfer(name, "m_Name");
    if constexpr (TransferFunction::IsReading())
        m_Name.Create(name.c_str(), GetMemoryLabel());
    transfer.Transfer(m_Tag, "m_Tag");
    bool isActive = m_IsActive != 0;
    transfer.Transfer(isActive, "m_IsActive");
    if constexpr (TransferFunction::IsReading())
        m_IsActive = isActive ? 1 : 0;
}

IMPLEMENT_OBJECT_SERIALIZE(GameObject)

// --- messages -------------------------------------------------------------------

void GameObject::SendMessageToComponents(const MessageIdentifier& message, MessageData& data)
{
    if (GetDisallowedCallFlags() & kDisallowSendMessage)
        LOG_WARNING_OBJ(GetInstanceID(), "SendMessage cannot be called during Awake, CheckConsistency, or OnValidate");
    ScriptingObjectPtr wrapper = GetCachedScriptingObject();
    const int32_t id = GetInstanceID();
    const MessageHandlerRegistry& registry = MessageHandlerRegistry::Get();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        ComponentPair pair = m_Component[i];
        if (!registry.HasMessage(pair.typeIndex, message.messageIndex))
            continue;
        registry.Dispatch(pair.component, pair.typeIndex, message.messageIndex, data);
        // A handler destroyed this game object: stop before touching it. The
        // wrapper tells when there is one; without one the id no longer
        // names this object.
        if (wrapper != nullptr && ScriptingObjectGetCachedPtr(wrapper) == nullptr)
            return;
        if (id != 0 && ObjectRegistry::Get()->Find(id) != this)
            return;
    }
}

bool GameObject::FindReceiverFor(int messageIndex) const
{
    const MessageHandlerRegistry& registry = MessageHandlerRegistry::Get();
    if (messageIndex >= 0 && messageIndex < 64)
    {
        // Every message of the first 64 at once, kept for the next asks.
        uint64_t mask = 0;
        for (int m = 0; m < 64; ++m)
            for (const ComponentPair& pair : m_Component)
                if (registry.HasMessage(pair.typeIndex, m))
                {
                    mask |= uint64_t(1) << m;
                    break;
                }
        m_ReceiverMask = mask;
        m_ReceiverVersion = MessageHandlerRegistry::GetVersion();
        return (mask >> messageIndex) & 1u;
    }
    for (const ComponentPair& pair : m_Component)
        if (registry.HasMessage(pair.typeIndex, messageIndex))
            return true;
    return false;
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandlerRegistry& registry = MessageHandlerRegistry::Get();
    for (const ComponentPair& pair : m_Component)
        if (registry.WillHandle(pair.component, pair.typeIndex, message))
            return true;
    return false;
}

void SendMessageToComponent(Brume::Component* component, const MessageIdentifier& message, MessageData& data)
{
    const MessageHandlerRegistry& registry = MessageHandlerRegistry::Get();
    uint32_t classIndex = component->GetRuntimeTypeIndex();
    if (registry.HasMessage(classIndex, message.messageIndex))
        registry.Dispatch(component, classIndex, message.messageIndex, data);
}
