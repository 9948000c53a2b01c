#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Transform/Transform.h"

namespace scriptapitests
{
void StartScriptingApi()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    // The core table's methods still to come are logged once here.
    LogCapture quiet;
    const char* argv[] = {"tests"};
    ScriptingRuntimeStart("Data/Managed", "Data/Managed", 1, argv);
    MonoManager* manager = NewTestObject<MonoManager>();
    dynamic_array<core::string> names;
    names.push_back(core::string("BrumeEngine.dll"));
    names.push_back(core::string("BrumeEngine.CoreModule.dll"));
    // Module assemblies that a test binary does not link are skipped.
    names.push_back(core::string("BrumeEngine.BrumeWebRequestModule.dll"));
    names.push_back(core::string("BrumeEngine.AssetBundleModule.dll"));
    names.push_back(core::string("BrumeEngine.AudioModule.dll"));
    // The tests' own script classes, as a player's game assembly: stored
    // script assets name it.
    names.push_back(core::string("Tests.dll"));
    // The game's own classes (read from JSON as the player reads them).
    names.push_back(core::string("Game.dll"));
    dynamic_array<int32_t> types;
    types.push_back(0);
    types.push_back(2);
    types.push_back(2);
    types.push_back(2);
    types.push_back(2);
    types.push_back(0);
    types.push_back(0);
    manager->SetAssemblies(names, types);
    manager->AfterLoad(kAfterLoadDefault);
    // The managers the bindings read.
    if (!GameManagerTable::Has(kTimeManagerSlot))
        GameManagerTable::Set(kTimeManagerSlot, NewTestObject<TimeManager>());
    if (!GameManagerTable::Has(kDelayedCallManagerSlot))
        GameManagerTable::Set(kDelayedCallManagerSlot, NewTestObject<DelayedCallManager>());
}

GameObject* MakeGameObject(const char* name, GameObject* parent)
{
    return MakeTestGameObject(name, parent, nullptr, true);
}

ScriptingObjectPtr WrapperOf(Object* native)
{
    return ScriptingWrapperForObject(native);
}
} // namespace scriptapitests
