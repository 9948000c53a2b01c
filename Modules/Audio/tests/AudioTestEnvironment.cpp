// The object model as the engine start sets it up, for the audio tests.
#include <gtest/gtest.h>

#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
class AudioEnvironment : public testing::Environment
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

testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new AudioEnvironment);
}
