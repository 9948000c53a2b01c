#pragma once
// The headless stadium over a started engine for the tests that cast
// against it: the scripting API started, a physics manager made once, and
// the stadium built for the scope's life.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "game/presentation/stadium/HeadlessStadium.h"
#include "platform/scripting-runtime/ScriptObject.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Object.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace gametest
{
class StadiumScope
{
public:
    StadiumScope()
    {
        scriptapitests::StartScriptingApi();
        if (GetPhysicsManagerIfExists() == nullptr)
        {
            auto* manager = NewTestObject<PhysicsManager>();
            GameManagerTable::Set(kPhysicsManagerSlot, manager);
            manager->AfterLoad(kAfterLoadDefault);
        }
        m_Root = game::HeadlessStadium::Build();
    }
    ~StadiumScope()
    {
        BrumeEngine::Object::DestroyImmediate(m_Root.Get());
        m_Root = nullptr;
        sys::RuntimeCollectPending();
    }
    StadiumScope(const StadiumScope&) = delete;
    StadiumScope& operator=(const StadiumScope&) = delete;

    BrumeEngine::GameObject* Root() const { return m_Root.Get(); }

private:
    sys::Ref<BrumeEngine::GameObject> m_Root;
};
} // namespace gametest
