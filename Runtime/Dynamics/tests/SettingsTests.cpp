#include <cmath>
#include <string>

#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/tests/PhysicsTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "platform/physicskit/PxPhysicsAPI.h"
#include "serialize/TypeTree.h"
#include "serialize/tests/SerializeTestUtility.h"

namespace
{
using SettingsTest = PhysicsTest;

// Settings as older versions stored them: only the fields a case names.
struct StoredSettings
{
    int version = 7;
    const char* iterationsName = "m_DefaultSolverIterations";
    float contactOffset = 0.01f;
    int32_t iterations = 6;
    int32_t velocityIterations = 1;
    bool storeRaycastsHitTriggers = false;
    bool raycastsHitTriggers = true;
    bool storePCM = false;
    bool pcm = false;
    uint32_t matrixEntries = 32;
    dynamic_array<uint32_t> matrix{kMemTempAlloc};
    int32_t broadphase = -1; // stored only when set

    static const char* GetTypeString() { return "PhysicsManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(contactOffset, "m_DefaultContactOffset");
        transfer.Transfer(iterations, iterationsName);
        transfer.Transfer(velocityIterations, "m_DefaultSolverVelocityIterations");
        if (storeRaycastsHitTriggers)
            transfer.Transfer(raycastsHitTriggers, "m_RaycastsHitTriggers");
        if (storePCM)
            transfer.Transfer(pcm, "m_EnablePCM");
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
        if (broadphase >= 0)
            transfer.Transfer(broadphase, "m_BroadphaseType");
    }
};

void ReadStored(StoredSettings stored)
{
    for (uint32_t i = 0; i < stored.matrixEntries; ++i)
        stored.matrix.push_back(i == 0 ? 0x1u : 0xFFFFFFFFu);
    TypeTree tree;
    MakeTypeTree(stored, "PhysicsManager", tree);
    const dynamic_array<uint8_t> bytes = WriteStream(stored);
    ASSERT_TRUE(SafeRead(GetPhysicsManager(), "PhysicsManager", tree, bytes));
}

TEST_F(SettingsTest, OlderAndOddStoredSettings)
{
    PhysicsManager& m = Manager();
    struct Case
    {
        const char* name;
        StoredSettings stored;
        float offset;
        int32_t iterations, velocityIterations, generation;
        bool hitTriggers;
        size_t offsetErrors;
    };
    auto stored = [](auto&& edit) {
        StoredSettings s;
        edit(s);
        return s;
    };
    const Case kCases[] = {
        {"zero offset kept out", stored([](StoredSettings& s) { s.contactOffset = 0.0f; }), 0.01f, 6, 1, 1, true, 1},
        {"negative offset kept out", stored([](StoredSettings& s) { s.contactOffset = -1.0f; }), 0.01f, 6, 1, 1, true, 1},
        {"iterations 0 and 300", stored([](StoredSettings& s) { s.iterations = 0; s.velocityIterations = 300; }), 0.01f, 1,
         255, 1, true, 0},
        {"iterations -5", stored([](StoredSettings& s) { s.iterations = -5; }), 0.01f, 1, 1, 1, true, 0},
        {"old iteration name", stored([](StoredSettings& s) { s.iterationsName = "m_SolverIterationCount"; s.iterations = 9; }),
         0.01f, 9, 1, 1, true, 0},
        {"version 3 with PCM", stored([](StoredSettings& s) { s.version = 3; s.storePCM = true; s.pcm = true; }), 0.01f, 6,
         1, 1, true, 0},
        {"version 3 without PCM", stored([](StoredSettings& s) { s.version = 3; }), 0.01f, 6, 1, 0, true, 0},
        {"version 1 triggers off",
         stored([](StoredSettings& s) { s.version = 1; s.storeRaycastsHitTriggers = true; s.raycastsHitTriggers = false; }),
         0.01f, 6, 1, 1, false, 0},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        m.ResetToDefaults();
        LogCapture log;
        ReadStored(c.stored);
        EXPECT_EQ(m.GetDefaultContactOffset(), c.offset);
        EXPECT_EQ(log.Count("The default contact offset must be greater than zero"), c.offsetErrors);
        EXPECT_EQ(m.GetDefaultSolverIterations(), c.iterations);
        EXPECT_EQ(m.GetDefaultSolverVelocityIterations(), c.velocityIterations);
        EXPECT_EQ(m.GetContactsGeneration(), c.generation);
        EXPECT_EQ(m.GetQueriesHitTriggers(), c.hitTriggers);
    }
}

TEST_F(SettingsTest, ShortLayerMatrixIsPaddedWithCollidingLayers)
{
    StoredSettings s;
    s.matrixEntries = 3;
    ReadStored(s);
    const dynamic_array<uint32_t>& matrix = Manager().GetLayerCollisionMatrix();
    ASSERT_EQ(matrix.size(), 32u);
    EXPECT_EQ(matrix[0], 1u);
    EXPECT_EQ(matrix[2], 0xFFFFFFFFu);
    EXPECT_EQ(matrix[31], 0xFFFFFFFFu);
    EXPECT_FALSE(Manager().GetIgnoreLayerCollision(31, 31));
    EXPECT_TRUE(Manager().GetIgnoreLayerCollision(0, 1));
}

TEST_F(SettingsTest, StoredSceneSettingsApplyAtTheFirstEmptySceneLoad)
{
    StoredSettings s;
    s.broadphase = 1;
    ReadStored(s);
    EXPECT_EQ(GetDynamicsScene()->getBroadPhaseType(), pxkit::PxBroadPhaseType::eSAP);
    // A scene holding actors keeps its settings.
    GameObject* kept = Make("Kept");
    Add<BoxCollider>(*kept);
    GetGlobalCallbacks().sceneObjectsUnloaded.Invoke();
    EXPECT_EQ(GetDynamicsScene()->getBroadPhaseType(), pxkit::PxBroadPhaseType::eSAP);
    DestroyObjectImmediate(kept);
    GetGlobalCallbacks().sceneObjectsUnloaded.Invoke();
    EXPECT_EQ(GetDynamicsScene()->getBroadPhaseType(), pxkit::PxBroadPhaseType::eMBP);
    // Materials get their kit materials back, and the scene still steps.
    GameObject* ball = Make("Ball", Vector3f(0, 2, 0));
    Add<SphereCollider>(*ball);
    Add<Rigidbody>(*ball);
    Floor();
    Step(60);
    EXPECT_NEAR(ball->QueryTransform()->GetWorldPosition().y, 0.5f, 0.05f);
    Manager().ResetToDefaults();
    GetGlobalCallbacks().sceneObjectsUnloaded.Invoke(); // not empty: unchanged
}

TEST_F(SettingsTest, LayerMatrixIsOneSidedAndRangeChecked)
{
    PhysicsManager& m = Manager();
    EXPECT_FALSE(m.GetIgnoreLayerCollision(8, 9));
    LogCapture log;
    EXPECT_FALSE(m.GetIgnoreLayerCollision(32, 0));
    EXPECT_EQ(log.Count("layer numbers must be between 0 and 31"), 1u);
    m.IgnoreLayerCollision(8, 9, true);
    EXPECT_TRUE(m.GetIgnoreLayerCollision(8, 9));
    EXPECT_TRUE(m.GetIgnoreLayerCollision(9, 8));
}

TEST_F(SettingsTest, StreamRoundTripKeepsTheSettings)
{
    PhysicsManager& m = Manager();
    m.SetGravity(Vector3f(0, -3, 1));
    m.SetQueriesHitBackfaces(true);
    m.IgnoreLayerCollision(4, 6, true);
    const dynamic_array<uint8_t> bytes = WriteStream(m);
    m.ResetToDefaults();
    ASSERT_TRUE(ReadStream(m, bytes));
    EXPECT_EQ(m.GetGravity().y, -3.0f);
    EXPECT_TRUE(m.GetQueriesHitBackfaces());
    EXPECT_TRUE(m.GetIgnoreLayerCollision(6, 4));
}

TEST_F(SettingsTest, MaterialValuesAreClampedOnTheirWayToTheKit)
{
    PhysicMaterial* material = static_cast<PhysicMaterial*>(
        Object::Produce(TypeOf<PhysicMaterial>(), TypeOf<PhysicMaterial>(), 0, kMemBaseObject, kCreateObjectDefault));
    struct Case
    {
        float bounciness, friction;
        float kitBounciness, kitFriction;
    };
    const Case kCases[] = {
        {1.5f, 0.5f, 1.0f, 0.5f}, {-0.2f, -1.0f, 0.0f, 0.0f}, {0.3f, 3.4028235e38f, 0.3f, 3.4028233e38f}};
    for (const Case& c : kCases)
    {
        material->bounciness = c.bounciness;
        material->dynamicFriction = c.friction;
        material->AfterLoad(kAfterLoadDefault);
        ASSERT_NE(material->GetKitMaterial(), nullptr);
        EXPECT_EQ(material->GetKitMaterial()->getRestitution(), c.kitBounciness);
        EXPECT_EQ(material->GetKitMaterial()->getDynamicFriction(), c.kitFriction);
        EXPECT_EQ(material->bounciness, c.bounciness) << "the asset keeps its value";
    }

    // The project default material drives kit material 0; a reset copies it.
    material->SetName("Rubber");
    material->bounciness = 0.8f;
    Manager().SetDefaultMaterialReference(PPtr<PhysicMaterial>(material));
    Manager().ApplyDefaultMaterial();
    EXPECT_FLOAT_EQ(GetDefaultKitMaterial()->getRestitution(), 0.8f);
    PhysicMaterial* copy = static_cast<PhysicMaterial*>(
        Object::Produce(TypeOf<PhysicMaterial>(), TypeOf<PhysicMaterial>(), 0, kMemBaseObject, kCreateObjectDefault));
    copy->ResetToDefaults();
    EXPECT_STREQ(copy->GetName(), "Rubber (Instance)");
    EXPECT_EQ(copy->bounciness, 0.8f);
    Manager().SetDefaultMaterialReference(PPtr<PhysicMaterial>());
    Manager().ApplyDefaultMaterial();
    EXPECT_FLOAT_EQ(GetDefaultKitMaterial()->getDynamicFriction(), 0.6f);
    copy->ResetToDefaults();
    EXPECT_EQ(copy->bounciness, 0.0f);
    Object::DestroyAndFree(copy);
    Object::DestroyAndFree(material);
}

// A material stored under the old field name.
struct OldMaterial
{
    core::string m_Name{"Old"};
    float dynamicFriction = 0.6f, staticFriction = 0.6f, bouncyness = 0.3f;
    int32_t frictionCombine = 0, bounceCombine = 0;
    static const char* GetTypeString() { return "PhysicMaterial"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(dynamicFriction);
        TRANSFER(staticFriction);
        TRANSFER(bouncyness);
        TRANSFER(frictionCombine);
        TRANSFER(bounceCombine);
    }
};

TEST_F(SettingsTest, OldBouncinessNameIsRead)
{
    OldMaterial old;
    TypeTree tree;
    MakeTypeTree(old, "PhysicMaterial", tree);
    PhysicMaterial* material = static_cast<PhysicMaterial*>(
        Object::Produce(TypeOf<PhysicMaterial>(), TypeOf<PhysicMaterial>(), 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(SafeRead(*material, "PhysicMaterial", tree, WriteStream(old)));
    EXPECT_FLOAT_EQ(material->bounciness, 0.3f);
    Object::DestroyAndFree(material);
}

TEST_F(SettingsTest, KitReportsBecomeBoundedLogEntries)
{
    LogCapture log;
    const std::string longText(20000, 'x');
    GetErrorStream().reportError(pxkit::PxErrorCode::eINVALID_PARAMETER, longText.c_str(), "kit.cpp", 12);
    GetErrorStream().reportError(pxkit::PxErrorCode::ePERF_WARNING, "slow", "kit.cpp", 13);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].message.size(), 10239u);
    EXPECT_EQ(log.Records()[0].message.rfind("[Physics.PhysX] xxx", 0), 0u);
    EXPECT_EQ(log.Records()[0].type, LogType::Error);
}
} // namespace
