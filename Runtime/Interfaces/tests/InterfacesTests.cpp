#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Interfaces/BoxOverlap.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ModuleMessages.h"

namespace
{
class FakeAnimation : public IAnimation
{
public:
    void RegisterIAnimationBinding(const TypeRecord*, int32_t, IAnimationBinding*) override {}
};

TEST(ModuleInterfaces, SlotsArePublishedAndWithdrawnByTheirModule)
{
    // Never initialised: null, like every slot of an absent module.
    EXPECT_EQ(ModuleInterfaces::GetAnimation(), nullptr);
    EXPECT_EQ(ModuleInterfaces::GetIMGUI(), nullptr);
    EXPECT_EQ(ModuleInterfaces::GetVRDevice(), nullptr);

    FakeAnimation first;
    FakeAnimation second;
    ModuleInterfaces::SetAnimation(&first);
    EXPECT_EQ(ModuleInterfaces::GetAnimation(), &first);
    ModuleInterfaces::SetAnimation(&second); // the last one stays
    EXPECT_EQ(ModuleInterfaces::GetAnimation(), &second);
    EXPECT_EQ(ModuleInterfaces::GetPhysics(), nullptr); // slots are apart

    ModuleInterfaces::SetAnimation(nullptr); // cleanup
    EXPECT_EQ(ModuleInterfaces::GetAnimation(), nullptr);
}

BoxLanes4 LanesAtOrigin()
{
    // Four unit cubes (half extent 1) along x at 0, 10, 20 and 30.
    BoxLanes4 lanes{};
    for (int i = 0; i < 4; ++i)
    {
        lanes.centerX[i] = float(i * 10);
        lanes.extentX[i] = lanes.extentY[i] = lanes.extentZ[i] = 1.0f;
    }
    return lanes;
}

TEST(BoxOverlap, AnyBoxAgainstFourLanes)
{
    struct Case
    {
        const char* what;
        BoxCenterExtents box;
        bool overlaps;
    };
    static const Case kCases[] = {
        {"inside the first lane", {0.5f, 0.5f, 0.5f, 0.1f, 0.1f, 0.1f}, true},
        {"inside the last lane", {30, 0, 0, 0.5f, 0.5f, 0.5f}, true},
        // faces touching on x count as overlapping
        {"touching on x", {12, 0, 0, 1, 1, 1}, true},
        {"touching on z", {0, 0, -2, 1, 1, 1}, true},
        {"between lanes", {5, 0, 0, 1, 1, 1}, false},
        // overlapping on x and y but apart on z
        {"apart on z only", {0, 0, 2.5f, 1, 1, 0.4f}, false},
    };
    const BoxLanes4 lanes = LanesAtOrigin();
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AnyBoxOverlaps4(lanes, &c.box, 1), c.overlaps);
    }

    EXPECT_FALSE(AnyBoxOverlaps4(lanes, nullptr, 0));
    // The scan stops at the first box that overlaps any lane.
    const BoxCenterExtents boxes[3] = {{5, 0, 0, 1, 1, 1}, {5, 5, 5, 1, 1, 1}, {20, 0, 0, 1, 1, 1}};
    EXPECT_FALSE(AnyBoxOverlaps4(lanes, boxes, 2));
    EXPECT_TRUE(AnyBoxOverlaps4(lanes, boxes, 3));
}

TEST(ModuleMessages, DefinitionsAndTheirPlaceInTheMessageList)
{
    struct Case
    {
        MessageIdentifier* message;
        const char* name;
        uint32_t options;
        const TypeRecord* parameter;
    };
    const Case kCases[] = {
        {&kAnimatorMove, "OnAnimatorMove", 13, nullptr},
        // native handlers only: never offered to a script method
        {&kAnimatorMoveBuiltin, "OnAnimatorMoveBuiltin", 0, &NonObjectTypes::RootMotionData},
        {&kAnimatorIK, "OnAnimatorIK", 13, &NonObjectTypes::Int},
        {&kParticleCollision, "OnParticleCollision", 1, &GameObject::s_TypeRecord},
        {&kParticleTrigger, "OnParticleTrigger", 1, nullptr},
        {&kParticleSystemStopped, "OnParticleSystemStopped", 1, nullptr},
        {&kTriggerEnter, "OnTriggerEnter", 1, &Collider::s_TypeRecord},
        {&kTriggerExit, "OnTriggerExit", 1, &Collider::s_TypeRecord},
        {&kTriggerStay, "OnTriggerStay", 9, &Collider::s_TypeRecord},
        {&kCollisionEnter, "OnCollisionEnter", 9, &NonObjectTypes::Collision},
        {&kCollisionExit, "OnCollisionExit", 9, &NonObjectTypes::Collision},
        {&kCollisionStay, "OnCollisionStay", 9, &NonObjectTypes::Collision},
        {&kJointBreak, "OnJointBreak", 1, &NonObjectTypes::Float},
        // not for scripts, but tracked: it has a mask bit
        {&kDidVelocityChange, "OnDidVelocityChange", 12, &NonObjectTypes::Vector3f},
    };
    dynamic_array<MessageIdentifier*> list(kMemTest);
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.message->name, c.name);
        EXPECT_EQ(c.message->options, c.options);
        EXPECT_EQ(c.message->parameterType, c.parameter);
        EXPECT_EQ(c.message->parameterTypeName, nullptr);
        list.push_back(c.message);
    }

    // Alone in a list: the seven tracked ones first, each group by name.
    EXPECT_EQ(MessageIdentifier::BuildMessageList(list), 7u);
    static const char* const kOrder[] = {"OnAnimatorIK", "OnAnimatorMove", "OnCollisionEnter", "OnCollisionExit",
                                         "OnCollisionStay", "OnDidVelocityChange", "OnTriggerStay",
                                         "OnAnimatorMoveBuiltin", "OnJointBreak", "OnParticleCollision",
                                         "OnParticleSystemStopped", "OnParticleTrigger", "OnTriggerEnter",
                                         "OnTriggerExit"};
    ASSERT_EQ(list.size(), 14u);
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_STREQ(list[i]->name, kOrder[i]);
        EXPECT_EQ(list[i]->messageIndex, int32_t(i));
    }
}
} // namespace
