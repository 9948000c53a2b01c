#include "game/match/MatchNetController.h"

#include "game/match/MatchState.h"

namespace game
{
void MatchNetController::SendStep(int32_t step)
{
    if (Match != nullptr && Match->Situation != nullptr)
        Match->Situation->StepCode = step;
    Sent.push_back("step " + std::to_string(step));
}
} // namespace game
