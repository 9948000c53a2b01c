#pragma once
// A test suite that needs the engine started: the runtime's init callbacks
// and the engine come up before the suite's first test and go down in reverse
// after its last.
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

template <class Base>
class EngineTestSuite : public Base
{
protected:
    static void SetUpTestSuite()
    {
        RuntimeInitCallbacks::RunInit();
        InitializeEngine();
    }
    static void TearDownTestSuite()
    {
        CleanupEngine();
        RuntimeInitCallbacks::RunCleanup();
    }
};
