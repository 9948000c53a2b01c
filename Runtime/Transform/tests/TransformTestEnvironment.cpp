#include "Runtime/Transform/tests/TransformTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
class TransformEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // Files first, as the player starts (test files live under mem:/).
        VirtualFileSystem::Create();
        GetVirtualFileSystem()->AcquireMemoryFileSystem();
        RuntimeInitCallbacks::RunInit();
        InitializeEngine();
        InitializeEngineGraphics();
    }
    void TearDown() override
    {
        CleanupEngine();
        RuntimeInitCallbacks::RunCleanup();
        GetVirtualFileSystem()->ReleaseMemoryFileSystem();
        VirtualFileSystem::Destroy();
    }
};

testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new TransformEnvironment);

void RecordMessage(Brume::Component* receiver, int messageIndex, MessageData&)
{
    TransformMessageLog().push_back(std::string(receiver->GetName()) + ":" + MessageHandlerRegistry::GetMessage(messageIndex).name);
}

void InitTestComponent()
{
    for (const MessageIdentifier* m : {&kBeforeTransformParentChanged, &kTransformParentChanged, &kTransformChildrenChanged,
                                       &kRectTransformDimensionsChange, &kRectTransformRemoved})
        MessageHandlerRegistry::RegisterHandler(&TransformTestComponent::s_TypeRecord, *m, RecordMessage, nullptr);
}
}

BRUME_IMPLEMENT_OBJECT_CLASS(TransformTestComponent, &Brume::Component::s_TypeRecord, "TransformTestComponent", "", 90100, false,
                             InitTestComponent, nullptr, nullptr)

std::vector<std::string>& TransformMessageLog()
{
    static std::vector<std::string> log;
    return log;
}

GameObject* MakeObject(const char* name, GameObject* parent, bool active, bool rect)
{
    GameObject* go = NewObject<GameObject>();
    go->SetName(name);
    Transform* transform = rect ? NewObject<RectTransform>() : NewObject<Transform>();
    go->AddComponentInternal(transform);
    if (parent != nullptr)
        transform->ChangeParent(parent->QueryTransform(), Transform::kLocalPositionStays);
    if (active)
        go->Activate();
    return go;
}

Transform* MakeTransform(const char* name, Transform* parent, bool rect)
{
    return MakeObject(name, parent != nullptr ? parent->GetGameObjectPtr() : nullptr, true, rect)->QueryTransform();
}

namespace
{
// The descendants go with the record of the object's transform, which its
// destruction frees: they leave their parents' child lists without giving
// their slots back (those were given back once already, or go with the
// record), and are never re-parented.
void DestroyWithSubtree(GameObject* go)
{
    Transform* transform = go->QueryTransform();
    go->Deactivate(0);
    go->BeginDestroy();
    if (transform != nullptr)
        while (transform->GetChildrenCount() != 0)
        {
            Transform& child = transform->GetChild(transform->GetChildrenCount() - 1);
            child.DetachForDestroy(false);
            DestroyWithSubtree(child.GetGameObjectPtr());
        }
    while (go->GetComponentCount() != 0)
    {
        Brume::Component* c = go->GetComponentAtIndex(go->GetComponentCount() - 1);
        go->RemoveComponentAtIndex(go->GetComponentCount() - 1);
        Object::DestroyAndFree(c);
    }
    Object::DestroyAndFree(go);
}
}

void DestroyObject(GameObject* go)
{
    if (go == nullptr)
        return;
    Transform* transform = go->QueryTransform();
    if (transform != nullptr && transform->GetParent() != nullptr)
        transform->ChangeParent(nullptr, Transform::kLocalPositionStays);
    DestroyWithSubtree(go);
}

void DestroyTree(Transform* root)
{
    if (root != nullptr)
        DestroyObject(root->GetGameObjectPtr());
}

std::string CheckHierarchyInvariants(Transform& root)
{
    TransformHierarchy* h = root.GetHierarchy();
    if (h == nullptr)
        return "no record";
    if (root.GetHierarchyIndex() != 0 || h->parentIndices[0] != -1)
        return "root not in slot 0";
    // Depth-first order of the object links.
    std::vector<Transform*> order;
    std::vector<Transform*> stack{&root};
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        order.push_back(t);
        for (size_t i = t->GetChildrenCount(); i-- > 0;)
            stack.push_back(&t->GetChild(i));
    }
    if (h->deepChildCount[0] != order.size())
        return "root count " + std::to_string(h->deepChildCount[0]) + " != " + std::to_string(order.size());
    int32_t s = 0;
    for (size_t i = 0; i < order.size(); ++i, s = h->next[s])
    {
        Transform* t = order[i];
        if (s == -1)
            return "chain ends early";
        if (h->transforms[s] != t || t->GetHierarchy() != h || t->GetHierarchyIndex() != static_cast<uint32_t>(s))
            return std::string("slot owner mismatch at ") + t->GetName();
        const int32_t parent = t->GetParent() != nullptr ? static_cast<int32_t>(t->GetParent()->GetHierarchyIndex()) : -1;
        if (h->parentIndices[s] != parent)
            return std::string("parent slot mismatch at ") + t->GetName();
        if (h->deepChildCount[s] != static_cast<uint32_t>(t->CountSubtree()))
            return std::string("deep count mismatch at ") + t->GetName();
    }
    if (s != -1)
        return "chain runs past the tree";
    // Free list: the remaining slots, doubly linked.
    uint32_t free = 0;
    int32_t previous = -1;
    for (int32_t f = h->freeHead; f != -1; previous = f, f = h->next[f])
    {
        if (h->previous[f] != previous)
            return "free list back link";
        if (++free > h->capacity)
            return "free list loops";
    }
    if (free + order.size() != h->capacity)
        return "slots lost: " + std::to_string(free) + " free + " + std::to_string(order.size()) + " used != " +
               std::to_string(h->capacity);
    return "";
}
