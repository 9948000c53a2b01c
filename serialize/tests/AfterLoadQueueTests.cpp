#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "serialize/AfterLoadQueue.h"

namespace
{
std::vector<std::string> g_Order;
uint32_t g_FlagsSeenByGameObjects = 0;

// Records its AfterLoad; one of them destroys another on the way.
class OrderProbe : public TestComponent
{
public:
    using TestComponent::TestComponent;
    void AfterLoad(AfterLoadMode mode) override
    {
        g_Order.push_back(label + ":" + std::to_string(mode));
        if (victim != nullptr)
        {
            Object::DestroyAndFree(victim);
            victim = nullptr;
        }
    }
    Object* victim = nullptr;
    BRUME_DECLARE_OBJECT_CLASS
};
}
BRUME_IMPLEMENT_OBJECT_CLASS(OrderProbe, &TestComponent::s_TypeRecord, "OrderProbe", "", 90020, false, nullptr, nullptr, nullptr)

namespace
{
TEST(AfterLoadQueue, BucketsByClass)
{
    struct Case
    {
        const TypeRecord* type;
        int bucket;
    };
    const Case kCases[] = {
        {&GameObject::s_TypeRecord, 1},        {&Transform::s_TypeRecord, 2},
        {&TestComponent::s_TypeRecord, 14},    {&Brume::Component::s_TypeRecord, 14},
        {&TestSettingsManager::s_TypeRecord, 0}, {&TestObject::s_TypeRecord, 7},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.type->className);
        EXPECT_EQ(c.bucket, GetAfterLoadBucket(c.type));
    }
}

TEST(AfterLoadQueue, CallsBucketsInOrderSortedByIdAndSkipsDestroyed)
{
    // Created in this order, so ids descend: a, b, victim.
    OrderProbe* a = NewTestObject<OrderProbe>();
    a->label = "a";
    OrderProbe* b = NewTestObject<OrderProbe>();
    b->label = "b";
    OrderProbe* victim = NewTestObject<OrderProbe>();
    victim->label = "victim";
    GameObject* go = NewTestObject<GameObject>();

    AfterLoadQueue queue(kMemTempAlloc);
    queue.Add(a);
    queue.Add(victim);
    queue.Add(b);
    queue.Add(go);
    // Bucket calls go by ascending id: victim first, and it destroys a,
    // which would come last.
    victim->victim = a;
    g_Order.clear();
    uint32_t before = GetDisallowedCallFlags();
    go->InvalidateActiveCache();
    queue.CallAfterLoadAll();
    EXPECT_EQ((std::vector<std::string>{"victim:3", "b:3"}), g_Order);
    EXPECT_EQ(before, GetDisallowedCallFlags());
    EXPECT_EQ(1u, queue.GetBucket(1).size());

    // Execution order: the script bucket only is sorted; others keep the
    // order they were queued in.
    AfterLoadQueue second(kMemTempAlloc);
    second.Add(b);
    second.Add(victim);
    g_Order.clear();
    second.CallAfterLoadInExecutionOrder(kAfterLoadActivated);
    EXPECT_EQ((std::vector<std::string>{"b:8", "victim:8"}), g_Order);

    Object::DestroyAndFree(b);
    Object::DestroyAndFree(victim);
    Object::DestroyAndFree(go);
}

// Records the call-restriction word its AfterLoad sees.
class FlagProbeObject : public GameObject
{
public:
    using GameObject::GameObject;
    void AfterLoad(AfterLoadMode mode) override
    {
        g_FlagsSeenByGameObjects = GetDisallowedCallFlags();
        GameObject::AfterLoad(mode);
    }
};

TEST(AfterLoadQueue, GameObjectsLoadUnderTheAwakeRestriction)
{
    FlagProbeObject go(kMemBaseObject, kCreateObjectDefault);
    Object::RegisterNewInstance(&go);
    AfterLoadQueue queue(kMemTempAlloc);
    queue.AddToBucket(1, AfterLoadQueueItem{&go, go.GetInstanceID(), &GameObject::s_TypeRecord});
    g_FlagsSeenByGameObjects = 0;
    queue.CallAfterLoadBucket(1, kAfterLoadFromFile);
    EXPECT_EQ(uint32_t(kDisallowSendMessage), g_FlagsSeenByGameObjects);
    EXPECT_EQ(0u, GetDisallowedCallFlags());
    ObjectRegistry::Get()->GetLock().Lock();
    ObjectRegistry::Get()->Remove(&go);
    ObjectRegistry::Get()->GetLock().Unlock();
}
}
