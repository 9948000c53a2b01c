#include "game/match/ball/bench/BallBenchWorld.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "game/core/ParamTables.h"
#include "game/data/BallTables.h"
#include "game/presentation/stadium/HeadlessStadium.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Object.h"

namespace ballbench
{
namespace
{
PhysicsManager* s_Manager = nullptr;
sys::Ref<BrumeEngine::GameObject> s_Stadium;
} // namespace

void Start()
{
    if (GetPhysicsManagerIfExists() == nullptr)
    {
        s_Manager = static_cast<PhysicsManager*>(Object::Produce(TypeOf<PhysicsManager>(), TypeOf<PhysicsManager>(), 0,
                                                                 kMemBaseObject, kCreateObjectDefault));
        GameManagerTable::Set(kPhysicsManagerSlot, s_Manager);
        s_Manager->AfterLoad(kAfterLoadDefault);
    }
    s_Stadium = game::HeadlessStadium::Build();
    // The sample values of SampleData/Data/MasterData/ball_tuning.txt.
    const float tuning[7] = {0.99999f, 0.3f, 0.7f, 0.8f, 0.9f, 1.2f, 4.0f};
    for (int i = 0; i < 7; ++i)
        game::BallTuningTable::get_Instance()->SetValue(i, tuning[i]);
    game::MatchParamTable::get_Instance()->Set(127, 2.0f);
}

void Stop()
{
    BrumeEngine::Object::DestroyImmediate(s_Stadium.Get());
    s_Stadium = nullptr;
    if (s_Manager != nullptr)
    {
        GameManagerTable::Set(kPhysicsManagerSlot, nullptr);
        Object::DestroyAndFree(s_Manager);
        s_Manager = nullptr;
    }
}
} // namespace ballbench
