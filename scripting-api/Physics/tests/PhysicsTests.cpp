#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "platform/scripting-runtime/ScriptObject.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Physics/Physics.h"

using namespace scriptapitests;
using BrumeEngine::Physics;
using BrumeEngine::Vector3;

namespace
{
class ScriptingPhysicsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingApi();
        if (GetPhysicsManagerIfExists() == nullptr)
        {
            auto* manager = NewTestObject<PhysicsManager>();
            GameManagerTable::Set(kPhysicsManagerSlot, manager);
            manager->AfterLoad(kAfterLoadDefault);
        }
        // A 1 m box whose near face is at z = 4.5.
        m_Wall = MakeGameObject("Wall");
        m_Wall->QueryTransform()->SetWorldPosition(Vector3f(0, 0, 5));
        AddComponent(*m_Wall, TypeOf<BoxCollider>(), nullptr, nullptr);
    }
    void TearDown() override
    {
        DestroyTestGameObject(m_Wall);
        sys::RuntimeCollectPending();
    }

    GameObject* m_Wall = nullptr;
};
} // namespace

TEST_F(ScriptingPhysicsTest, CastsAnswerWithTheHitGameObject)
{
    BrumeEngine::GameObject* wall = Wrap<BrumeEngine::GameObject>(m_Wall);
    BrumeEngine::RaycastHit hit;
    // The direction need not be of unit length.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 2), hit, 10.0f, -1));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit.gameObject, wall);

    BrumeEngine::RaycastHit swept;
    ASSERT_TRUE(Physics::CapsuleCast(Vector3(0, 0, 0), Vector3(0, 0, 0), 0.25f, Vector3(0, 0, 1), swept, 10.0f, -1));
    EXPECT_NEAR(swept.distance, 4.25f, 1e-3f);
    EXPECT_EQ(swept.gameObject, wall);

    // Misses: too short, the wrong layers, the other way.
    struct Miss
    {
        const char* name;
        Vector3 direction;
        float distance;
        int32_t layers;
    };
    const Miss kMisses[] = {
        {"too short", Vector3(0, 0, 1), 4.0f, -1},
        {"other layers", Vector3(0, 0, 1), 10.0f, 1 << 8},
        {"away", Vector3(0, 0, -1), 10.0f, -1},
    };
    for (const Miss& m : kMisses)
    {
        SCOPED_TRACE(m.name);
        BrumeEngine::RaycastHit miss;
        miss.distance = 7.0f;
        EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), m.direction, miss, m.distance, m.layers));
        EXPECT_EQ(miss.distance, 0.0f);
        EXPECT_EQ(miss.gameObject, nullptr);
    }
}
