// Brings the engine core up once for the object-model tests: runtime
// start-up callbacks (registries), then the engine start steps.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
class ObjectModelEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        RuntimeInitCallbacks::RunInit();
        InitializeEngine();
        InitializeEngineGraphics();
    }
    void TearDown() override
    {
        CleanupEngine();
        RuntimeInitCallbacks::RunCleanup();
    }
};

testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ObjectModelEnvironment);
}

TestObject::~TestObject() = default;

BRUME_IMPLEMENT_OBJECT_CLASS(TestObject, &EditorExtension::s_TypeRecord, "TestObject", "", 90001, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(TestObjectChild, &TestObject::s_TypeRecord, "TestObjectChild", "", 90002, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(TestSettingsManager, &GlobalGameManager::s_TypeRecord, "TestSettingsManager", "", 90003, false, nullptr, nullptr, nullptr)
