#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using Calls = std::vector<std::string>;

// Stand-in records for parameter types no module here registers.
TypeRecord g_Component{}, g_GameObject{}, g_Mesh{}, g_Collider{}, g_Collider2D{}, g_Joint2D{}, g_Composite{},
    g_ControllerHit{}, g_SpriteTiling{}, g_TilemapChange{}, g_TileChange{};

struct MessageRow
{
    const char* name;
    uint32_t options;
    const TypeRecord* parameter;
    const char* parameterTypeName;
};

// The engine's messages, in the order the numbering must give them.
const MessageRow kEngineMessages[] = {
    {"OnAnimatorIK", 13, &NonObjectTypes::Int, nullptr}, {"OnAnimatorMove", 13, nullptr, nullptr},
    {"OnCollisionEnter", 9, &NonObjectTypes::Collision, nullptr}, {"OnCollisionEnter2D", 9, &NonObjectTypes::Collision2D, nullptr},
    {"OnCollisionExit", 9, &NonObjectTypes::Collision, nullptr}, {"OnCollisionExit2D", 9, &NonObjectTypes::Collision2D, nullptr},
    {"OnCollisionStay", 9, &NonObjectTypes::Collision, nullptr}, {"OnCollisionStay2D", 9, &NonObjectTypes::Collision2D, nullptr},
    {"OnDidVelocityChange", 12, &NonObjectTypes::Vector3f, nullptr}, {"OnTriggerStay", 9, &g_Collider, nullptr},
    {"OnWillRenderObject", 13, nullptr, nullptr}, {"ForceRecreateCollider", 0, nullptr, nullptr},
    {"OnAnimatorMoveBuiltin", 0, &NonObjectTypes::RootMotionData, nullptr}, {"OnApplicationFocus", 1, &NonObjectTypes::Bool, nullptr},
    {"OnApplicationPause", 1, &NonObjectTypes::Bool, nullptr}, {"OnApplicationQuit", 1, nullptr, nullptr},
    {"OnBecameInvisible", 1, nullptr, nullptr}, {"OnBecameVisible", 1, nullptr, nullptr},
    {"OnBeforeTransformParentChanged", 1, nullptr, nullptr}, {"OnCanvasGroupChanged", 1, nullptr, nullptr},
    {"OnCanvasHierarchyChanged", 1, nullptr, nullptr}, {"OnCompositeColliderAdded", 0, &g_Composite, nullptr},
    {"OnCompositeColliderRemoved", 0, &g_Composite, nullptr}, {"OnControllerColliderHit", 1, &g_ControllerHit, nullptr},
    {"OnCullSceneChanged", 0, nullptr, nullptr}, {"OnDidAddComponent", 0, &g_Component, nullptr},
    {"OnDidDeleteMotion", 0, nullptr, nullptr}, {"OnDidModifyAnimatorController", 0, nullptr, nullptr},
    {"OnDidModifyAvatar", 0, nullptr, nullptr}, {"OnDidModifyMesh", 0, nullptr, nullptr},
    {"OnDidModifyMeshBounds", 0, nullptr, nullptr}, {"OnDidModifyMeshDelete", 0, &g_Mesh, nullptr},
    {"OnDidModifyMotion", 0, nullptr, nullptr}, {"OnDidModifyOverrideClip", 0, nullptr, nullptr},
    {"OnDidRemoveComponent", 0, &g_Component, nullptr}, {"OnGridDimensionsChanged", 0, nullptr, nullptr},
    {"OnJointBreak", 1, &NonObjectTypes::Float, nullptr}, {"OnJointBreak2D", 1, &g_Joint2D, nullptr},
    {"OnLayersChanged", 0, nullptr, nullptr}, {"OnLevelWasLoaded", 1, &NonObjectTypes::Int, nullptr},
    {"OnMeshFilterChanged", 0, nullptr, nullptr}, {"OnParticleCollision", 1, &g_GameObject, nullptr},
    {"OnParticleSystemStopped", 1, nullptr, nullptr}, {"OnParticleTrigger", 1, nullptr, nullptr},
    {"OnPostRender", 5, nullptr, nullptr}, {"OnPreCull", 5, nullptr, nullptr}, {"OnPreRender", 5, nullptr, nullptr},
    {"OnRectTransformDimensionsChange", 1, nullptr, nullptr}, {"OnRectTransformRemoved", 1, nullptr, nullptr},
    {"OnSetPolygon2D", 0, &NonObjectTypes::Polygon2D, nullptr}, {"OnSpriteTilingPropertyChange", 0, &g_SpriteTiling, nullptr},
    {"OnTerrainChanged", 1, &NonObjectTypes::Int, "TerrainChangedFlags"}, {"OnTilemapChanged", 0, &g_TilemapChange, nullptr},
    {"OnTransformChildrenChanged", 1, nullptr, nullptr}, {"OnTransformParentChanged", 1, nullptr, nullptr},
    {"OnTriggerEnter", 1, &g_Collider, nullptr}, {"OnTriggerEnter2D", 1, &g_Collider2D, nullptr},
    {"OnTriggerExit", 1, &g_Collider, nullptr}, {"OnTriggerExit2D", 1, &g_Collider2D, nullptr},
    {"OnTriggerStay2D", 1, &g_Collider2D, nullptr}, {"kOnTilemapTileChanged", 0, &g_TileChange, nullptr},
    {"kOnTilemapTilePreChange", 0, &g_TileChange, nullptr},
};

struct LocalMessages
{
    std::vector<std::unique_ptr<MessageIdentifier>> owned;
    dynamic_array<MessageIdentifier*> list{kMemTempAlloc};

    MessageIdentifier* Add(const char* name, uint32_t options, const TypeRecord* parameter, const char* typeName = nullptr)
    {
        owned.push_back(std::make_unique<MessageIdentifier>(name, options, parameter, typeName));
        list.push_back(owned.back().get());
        return owned.back().get();
    }
};

TEST(MessageIdentifier, EngineMessagesAreNumberedTrackedFirstThenByName)
{
    LocalMessages m;
    // Added back to front so the order comes from the sort alone.
    for (size_t i = std::size(kEngineMessages); i-- > 0;)
    {
        const MessageRow& row = kEngineMessages[i];
        m.Add(row.name, row.options, row.parameter, row.parameterTypeName);
    }
    for (MessageIdentifier* id : m.list)
        EXPECT_EQ(-1, id->messageIndex);
    LogCapture log;
    EXPECT_EQ(11u, MessageIdentifier::BuildMessageList(m.list));
    EXPECT_EQ(0u, log.Count());
    ASSERT_EQ(62u, m.list.size());
    for (size_t i = 0; i < m.list.size(); ++i)
    {
        SCOPED_TRACE(kEngineMessages[i].name);
        EXPECT_STREQ(kEngineMessages[i].name, m.list[i]->name);
        EXPECT_EQ(static_cast<int32_t>(i), m.list[i]->messageIndex);
    }
}

TEST(MessageIdentifier, ConflictingDefinitionsAreReportedAndKept)
{
    static const char kTypeName[] = "JointFlags";
    struct Case
    {
        const char* what;
        uint32_t options;
        const TypeRecord* parameter;
        const char* typeName;
        size_t definitionEntries;
        size_t optionEntries;
    };
    static const Case kCases[] = {
        {"parameter type", 1, &NonObjectTypes::Int, nullptr, 1, 0},
        {"options", 9, &NonObjectTypes::Float, nullptr, 0, 1},
        {"all three", 9, &NonObjectTypes::Int, kTypeName, 2, 1},
        {"same", 1, &NonObjectTypes::Float, nullptr, 0, 0},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        LocalMessages m;
        m.Add("OnJointBreak", 1, &NonObjectTypes::Float);
        m.Add("OnJointBreak", c.options, c.parameter, c.typeName);
        LogCapture log;
        MessageIdentifier::BuildMessageList(m.list);
        EXPECT_EQ(c.definitionEntries,
                  log.Count("There are conflicting definitions of the message: OnJointBreak. The parameter of one "
                            "message has to be the same across all definitions of that message."));
        EXPECT_EQ(c.optionEntries, log.Count("There are conflicting options of the message: OnJointBreak"));
        EXPECT_EQ(c.definitionEntries + c.optionEntries, log.Count());
        EXPECT_NE(m.list[0]->messageIndex, m.list[1]->messageIndex);
    }
}

TEST(MessageIdentifier, ProcessListHoldsTheRegisteredMessages)
{
    dynamic_array<MessageIdentifier*>* list = GetMessageList();
    ASSERT_NE(nullptr, list);
    EXPECT_GE(kTestPing.messageIndex, 0);
    EXPECT_EQ(&kTestPing, (*list)[static_cast<size_t>(kTestPing.messageIndex)]);
    EXPECT_EQ(&kTestPing, &MessageHandlerRegistry::GetMessage(kTestPing.messageIndex));
}

// --- delivery ----------------------------------------------------------------

class MessageDelivery : public testing::Test
{
protected:
    void SetUp() override
    {
        go = MakeTestGameObject("go", nullptr, "base", true);
        derived = NewTestObject<TestDerivedComponent>();
        derived->label = "derived";
        go->AddComponentInternal(derived);
        script = NewTestObject<TestScriptComponent>();
        script->label = "script";
        go->AddComponentInternal(script);
        TestCallLog().clear();
    }
    void TearDown() override { DestroyTestGameObject(go); }

    GameObject* go = nullptr;
    TestDerivedComponent* derived = nullptr;
    TestScriptComponent* script = nullptr;
};

TEST_F(MessageDelivery, InheritedHandlersAndScriptFallback)
{
    MessageData data;
    go->SendMessageToComponents(kTestPing, data);
    EXPECT_EQ((Calls{"base:Ping", "derived:Ping"}), TestCallLog());

    TestCallLog().clear();
    go->SendMessageToComponents(kTestScriptCall, data);
    EXPECT_EQ((Calls{"script:Fallback(TestScriptCall)"}), TestCallLog());

    TestCallLog().clear();
    go->SendMessageToComponents(kTestNativeOnly, data);
    EXPECT_TRUE(TestCallLog().empty());

    TestCallLog().clear();
    SendMessageToComponent(derived, kTestPing, data);
    SendMessageToComponent(go->GetComponentAtIndex(0), kTestPing, data); // the Transform handles nothing
    EXPECT_EQ((Calls{"derived:Ping"}), TestCallLog());
}

TEST_F(MessageDelivery, WillHandleAsksTheFallbackCheck)
{
    EXPECT_TRUE(go->WillHandleMessage(kTestPing));
    EXPECT_TRUE(go->WillHandleMessage(kTestScriptCall));
    script->acceptsScriptMessages = false;
    EXPECT_FALSE(go->WillHandleMessage(kTestScriptCall));
    EXPECT_FALSE(go->WillHandleMessage(kTestNativeOnly));
}

TEST_F(MessageDelivery, SendMessageWarnsInsideAwakeButDelivers)
{
    uint32_t previous = ExchangeDisallowedCallFlags(kDisallowSendMessage);
    LogCapture log;
    MessageData data;
    go->SendMessageToComponents(kTestPing, data);
    ExchangeDisallowedCallFlags(previous);
    EXPECT_EQ(1u, log.Count("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate"));
    EXPECT_EQ(2u, TestCallLog().size());
}

TEST(MessageParameterTypes, MismatchIsReportedOnceAndNeverDelivered)
{
    LogCapture log;
    MessageHandlerRegistry::BuildSupportedMessageBits();
    std::string expected = "The message: TestIntMessage in the class with type index: " +
                           std::to_string(TestMismatchComponent::s_TypeRecord.runtimeTypeIndex) +
                           " uses a parameter type that is different from the message's parameter type: float != int.";
    EXPECT_EQ(std::vector<std::string>{expected}, log.Messages());
    EXPECT_FALSE(MessageHandlerRegistry::Get().HasMessage(TestMismatchComponent::s_TypeRecord.runtimeTypeIndex,
                                                          kTestIntMessage.messageIndex));

    GameObject* go = MakeTestGameObject("go", nullptr, nullptr, false);
    go->AddComponentInternal(NewTestObject<TestMismatchComponent>());
    TestCallLog().clear();
    MessageData data;
    int value = 3;
    data.type = &NonObjectTypes::Int;
    data.data = &value;
    go->SendMessageToComponents(kTestIntMessage, data);
    EXPECT_TRUE(TestCallLog().empty());
    DestroyTestGameObject(go);
}

TEST(MessageDestroy, HandlerDestroyingItsGameObjectEndsDelivery)
{
    // With a wrapper (its cached pointer is cleared) and without one (the
    // id no longer names the object): no component after the handler is
    // reached, and nothing touches the freed object.
    for (bool withWrapper : {true, false})
    {
        SCOPED_TRACE(withWrapper);
        TestSettingsManager* scripting = NewTestObject<TestSettingsManager>();
        GameManagerTable::Set(kScriptingManagerSlot, scripting);
        GameObject* go = MakeTestGameObject("go", nullptr, "first", false);
        TestComponent* second = NewTestObject<TestComponent>();
        second->label = "second";
        go->AddComponentInternal(second);
        sys::Ref<TestWrapper> wrapper = sys::New<TestWrapper>();
        if (withWrapper)
        {
            wrapper->m_CachedPtr = go;
            go->SetManagedWrapper(wrapper.Get());
        }
        TestCallLog().clear();
        MessageData data;
        go->SendMessageToComponents(kTestDestroyer, data);
        // "second" is never reached; the rest is the destruction itself.
        EXPECT_EQ((Calls{"first:Destroyer", "first:Removed(second)"}), TestCallLog());
        if (withWrapper)
        {
            EXPECT_EQ(nullptr, wrapper->m_CachedPtr);
        }
        Object::DestroyAndFree(scripting);
    }
}
}
