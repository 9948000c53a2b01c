#include "Runtime/GameCode/CloneObject.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/GameCode/BlockMemoryCacheWriter.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "serialize/AfterLoadQueue.h"
#include "serialize/TransferKinds.h"

namespace
{
// Options of the three passes of the data copy.
constexpr uint32_t kCloneWriteOptions = TransferOptions::InMemoryCopy;
constexpr uint32_t kCloneReadOptions = 0x10000000 | TransferOptions::InMemoryCopy | TransferOptions::NoScriptCallbacks;
constexpr uint32_t kCloneRemapOptions = TransferOptions::InMemoryCopy | TransferOptions::NoScriptCallbacks;

Object* ResolveForCopy(int32_t instanceID)
{
    if (Object* obj = ObjectRegistry::Get()->Find(instanceID))
        return obj;
    return ObjectLoadByInstanceId(instanceID);
}

GameObject* ProduceGameObject()
{
    return static_cast<GameObject*>(Object::Produce(&GameObject::s_TypeRecord, &GameObject::s_TypeRecord, 0, kMemBaseObject,
                                                    kCreateObjectDefaultNoLock));
}

// A new game object with the source's own fields and a copy of each of its
// components (data not yet copied), all listed in the table.
GameObject* CloneGameObjectShell(const GameObject& source, TempRemapTable& table)
{
    GameObject* go = ProduceGameObject();
    table.Add(const_cast<GameObject&>(source), *go);
    source.CopyFieldsForClone(*go);
    for (size_t i = 0; i < source.GetComponentCount(); ++i)
    {
        Brume::Component* component = source.GetComponentAtIndex(i);
        Object* copy = ProduceClone(*component);
        if (copy == nullptr)
            continue;
        go->AppendComponentPair(static_cast<Brume::Component*>(copy));
        table.Add(*component, *copy);
    }
    return go;
}

// Copies the subtree of `root` in one block into `parent`'s record (or a new
// record) and gives every copied slot a new game object with its components.
void CopyTransformSubtree(Transform& root, Transform* parent, TempRemapTable& table)
{
    const uint64_t perType = Transform::GetPerTypeSystemsMask();
    const uint64_t deprecated = Transform::GetDeprecatedSystemBit();
    const uint32_t rectBit = Transform::GetRectTransformHierarchySystemBit();

    TransformAccess source = root.GetHierarchySlot();
    const uint32_t n = source.hierarchy->deepChildCount[source.index];
    TransformHierarchy* destination;
    int32_t first, last, after = -1, parentSlot = -1;
    if (parent != nullptr)
    {
        // Growing the parent's record may move the source's slots too (one tree).
        parent->EnsureHierarchyCapacity(n);
        TransformAccess p = parent->GetHierarchySlot();
        destination = p.hierarchy;
        parentSlot = static_cast<int32_t>(p.index);
        after = parent->GetLastDescendantIndex();
        source = root.GetHierarchySlot();
        TransformHierarchy::CopySubtree(*source.hierarchy, static_cast<int32_t>(source.index), *destination, first, last, perType,
                                        deprecated, rectBit, true);
    }
    else
    {
        destination = TransformHierarchy::Create(n, kMemTransform);
        TransformHierarchy::CopySubtreeToNew(*source.hierarchy, static_cast<int32_t>(source.index), *destination, perType,
                                             deprecated, rectBit, true);
        first = 0;
        last = static_cast<int32_t>(n) - 1;
    }
    TransformHierarchy& h = *destination;

    dynamic_array<Transform*> sourceBySlot(kMemTempAlloc);
    sourceBySlot.resize(h.capacity, nullptr);
    dynamic_array<int32_t> newSlotBySourceSlot(kMemTempAlloc);
    newSlotBySourceSlot.resize(source.hierarchy->capacity, -1);

    // The copied slots still name the source transforms.
    int32_t d = first;
    for (uint32_t i = 0; i < n; ++i, d = h.next[d])
    {
        Transform* from = h.transforms[d];
        sourceBySlot[d] = from;
        newSlotBySourceSlot[from->GetHierarchyIndex()] = d;
        Transform* made = nullptr;
        if (const GameObject* go = from->GetGameObjectPtr())
            made = CloneGameObjectShell(*go, table)->QueryTransform();
        else if (Object* copy = ProduceClone(*from))
        {
            table.Add(*from, *copy);
            made = static_cast<Transform*>(copy);
        }
        h.transforms[d] = made;
    }
    d = first;
    for (uint32_t i = 0; i < n; ++i, d = h.next[d])
        h.parentIndices[d] = i == 0 ? parentSlot : newSlotBySourceSlot[sourceBySlot[d]->GetParent()->GetHierarchyIndex()];

    ConnectClonedTransforms(h, sourceBySlot.data(), newSlotBySourceSlot.data(), first);
    if (parent != nullptr)
    {
        h.InsertChainAfter(after, first, last);
        h.AddToDeepChildCounts(parentSlot, static_cast<int32_t>(n));
    }
    h.QueueChanges();
}

void CollectAndProduce(Object& source, Transform* parent, TempRemapTable& table)
{
    Mutex::AutoLock lock(ObjectRegistry::Get()->GetLock());
    GameObject* go = nullptr;
    if (source.Is<GameObject>())
        go = static_cast<GameObject*>(&source);
    else if (source.Is<Brume::Component>())
        go = static_cast<Brume::Component&>(source).GetGameObjectPtr();

    if (go == nullptr)
    {
        if (Object* copy = ProduceClone(source))
            table.Add(source, *copy);
    }
    else if (Transform* root = go->QueryTransform())
        CopyTransformSubtree(*root, parent, table);
    else
        CloneGameObjectShell(*go, table);
}

// Streams each source into memory and back into its copy, then points the
// copy's references at the copies of the set.
void CopyData(const TempRemapTable& table)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(table);
    for (size_t i = 0; i < table.size(); ++i)
    {
        Object* from = table[i].sourceObject;
        Object* to = table[i].copyObject;
        // Their own data went with the subtree copy.
        const TypeRecord* type = from->GetTypeRecord();
        if (type == &Transform::s_TypeRecord || type == &GameObject::s_TypeRecord)
            continue;

        StreamWriteTransfer write(kCloneWriteOptions);
        write.GetWriter().InitWrite(blocks);
        from->TransferWrite(write);
        write.GetWriter().EndWrite();

        BlockMemoryCacheReader reader(blocks);
        StreamReadTransfer read(kCloneReadOptions, to->GetMemoryLabel());
        read.GetReader().InitRead(reader, 0, blocks.GetFileLength());
        to->TransferRead(read);
        read.GetReader().EndRead();

        RemapTransfer remap(kCloneRemapOptions, true);
        remap.SetGenerateIDFunctor(&functor);
        to->TransferRemap(remap);
    }
}

// The copy of the source, or null.
Object* CloneCore(Object& source, Transform* parent, TempRemapTable& table)
{
    CollectAndProduce(source, parent, table);
    table.Sort();
    CopyData(table);
    return ResolveForCopy(table.Find(source.GetInstanceID()));
}

void NameClone(Object& copy)
{
    core::string name(copy.GetName(), kMemTempAlloc);
    name += "(Clone)";
    copy.SetName(name.c_str());
}

Object* Wake(const TempRemapTable& table, int32_t copyID)
{
    AfterLoadQueue queue(kMemTempAlloc);
    queue.Reserve(table.size());
    // Nothing has run yet that could destroy a copy.
    for (size_t i = 0; i < table.size(); ++i)
    {
        Object* copy = table[i].copyObject;
        copy->SetHideFlags(0);
        queue.Add(copy);
    }
    queue.CallAfterLoadInExecutionOrder(kAfterLoadCreated);

    Object* result = PPtr<Object>::Resolve(copyID);
    if (result != nullptr && result->Is<Transform>())
        if (GameObject* go = static_cast<Transform*>(result)->GetGameObjectPtr())
            result = go->QueryTransform();
    return result;
}

Transform* TransformOf(Object* obj)
{
    if (obj == nullptr)
        return nullptr;
    if (obj->Is<Transform>())
        return static_cast<Transform*>(obj);
    GameObject* go = nullptr;
    if (obj->Is<GameObject>())
        go = static_cast<GameObject*>(obj);
    else if (obj->Is<Brume::Component>())
        go = static_cast<Brume::Component*>(obj)->GetGameObjectPtr();
    return go != nullptr ? go->QueryTransform() : nullptr;
}
}

TempRemapTable::TempRemapTable() : m_Pairs(kMemTempAlloc)
{
    m_Pairs.reserve(64);
}

void TempRemapTable::Add(Object& source, Object& copy)
{
    m_Pairs.push_back(Entry{source.GetInstanceID(), copy.GetInstanceID(), &source, &copy});
}

void TempRemapTable::Sort()
{
    std::sort(m_Pairs.begin(), m_Pairs.end(), [](const Entry& a, const Entry& b) { return a.source < b.source; });
}

int32_t TempRemapTable::Find(int32_t source) const
{
    auto it = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), source, [](const Entry& e, int32_t key) { return e.source < key; });
    return it != m_Pairs.end() && it->source == source ? it->copy : 0;
}

int32_t RemapFunctorTempRemapTable::GenerateInstanceID(int32_t instanceID, uint32_t)
{
    const int32_t copy = m_Table.Find(instanceID);
    return copy != 0 ? copy : instanceID;
}

Object* ProduceClone(Object& source)
{
    Object* copy = Object::Produce(nullptr, source.GetTypeRecord(), 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    // A script behaviour takes its source's script before any data is copied.
    if (copy != nullptr && copy->IsScriptBehaviour() && source.IsScriptBehaviour())
        static_cast<MonoBehaviour*>(copy)->CopyScriptFrom(static_cast<MonoBehaviour&>(source));
    return copy;
}

Object* CloneObject(Object& source)
{
    return CloneObject(source, nullptr, false);
}

Object* CloneObject(Object& source, Transform* parent, bool instantiateInWorldSpace)
{
    TempRemapTable table;
    Object* copy = CloneCore(source, parent, table);
    if (copy == nullptr)
        return nullptr;
    const int32_t copyID = copy->GetInstanceID();
    NameClone(*copy);

    if (instantiateInWorldSpace)
    {
        Transform* from = TransformOf(&source);
        Transform* to = TransformOf(copy);
        if (from != nullptr && to != nullptr)
        {
            TransformAccess a = to->GetHierarchySlot();
            if (SetWorldPoseWithScaleMatrix(*a.hierarchy, static_cast<int32_t>(a.index), from->GetWorldPosition(),
                                            from->GetWorldRotation(), from->GetWorldScaleMatrix()))
                a.hierarchy->QueueChanges();
        }
    }

    Object* result = Wake(table, copyID);
    if (parent != nullptr)
    {
        if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::GetInstance())
        {
            TransformAccess p = parent->GetHierarchySlot();
            dispatch->DispatchParentChain(p.hierarchy, static_cast<int32_t>(p.index), kHierarchyChangeChildren);
        }
        MessageData data;
        parent->SendMessageToGameObject(kTransformChildrenChanged, data);
    }
    return result;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table;
    Object* copy = CloneCore(source, nullptr, table);
    if (copy == nullptr)
        return nullptr;
    const int32_t copyID = copy->GetInstanceID();
    NameClone(*copy);
    if (Transform* t = TransformOf(copy))
    {
        if (t->GetTypeRecord() == &RectTransform::s_TypeRecord)
            t->AfterLoad(kAfterLoadDefault);
        t->SetWorldPosition(position);
        t->SetWorldRotation(rotation);
    }
    return Wake(table, copyID);
}
