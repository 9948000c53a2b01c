#pragma once
// The per-play values the match engine and the field simulation share: the
// count and inning mirrors, the play phase, the pitch and the batted ball as
// the engine decided them, the runners who set off with the pitch and the
// control modes of both sides. Plain values; the situation writes them.
#include <cstdint>

#include "scripting-api/Core/Rect.h"
#include "scripting-api/Core/Vectors.h"

namespace game
{
class FieldPlayInfo
{
public:
    void SetOuts(int32_t outs) { Outs = outs; }
    void SetBalls(int32_t balls) { Balls = balls; }
    void SetStrikes(int32_t strikes) { Strikes = strikes; }
    void SetInning(int32_t inning) { Inning = inning; }
    void SetIsBottom(int32_t isBottom) { IsBottom = isBottom; }
    // Any base outside 1-3 reads false / 0.
    bool GetRunnerStarted(int32_t base) const { return base >= 1 && base <= 3 && RunnerStarted[base - 1]; }
    float GetStartDelay(int32_t base) const { return base >= 1 && base <= 3 ? StartDelay[base - 1] : 0.0f; }
    void ClearRunnerStarts()
    {
        for (int32_t i = 0; i < 3; ++i)
        {
            RunnerStarted[i] = false;
            StartDelay[i] = 0.0f;
        }
    }

    int32_t Outs = 0;
    int32_t Balls = 0;
    int32_t Strikes = 0;
    int32_t Inning = 0;
    int32_t IsBottom = 0;
    int32_t PlayPhase = 0;
    // The kind of the last play (1-8) and its two flags.
    int32_t PlayKind = 0;
    bool PlayFlagA = false;
    bool PlayFlagB = false;
    // From the match record's info block at match start.
    int32_t StatRowId = 0;
    bool StatRowOpen = false;
    // Written once per match by the match's zone set-up, read by the engine.
    BrumeEngine::Vector3 ZoneCentre;
    BrumeEngine::Rect ZoneRect;

    float PitchFlightTime = 0.0f;
    int32_t SwingMotion = -1; // -1 without swing
    int32_t SwingKind = 0;
    bool Hit = false;       // the bat met the ball
    bool Foul = false;
    bool HitByPitch = false;
    bool Bunt = false;
    bool BallInPlay = false;
    int32_t PitchFlag = 0;
    int32_t NetPlayValue = 0;
    BrumeEngine::Vector3 ContactPoint;
    float Elevation = 0.0f;
    float Yaw = 0.0f;
    float ExitSpeed = 0.0f;
    float BattedBallDistance = 0.0f;
    int32_t BallCategory = 0;
    float ContactTime = 0.0f;
    int32_t BouncePresent = 0;
    float BounceValues[3] = {0.0f, 0.0f, 0.0f};
    BrumeEngine::Vector3 BounceLocation;
    int32_t FormationId = 0;
    // Control modes: 0 computer, 1 player on this device, 2 assisted or automatic.
    int32_t PitcherControl = 0;
    int32_t BatterControl = 0;
    bool RunnerStarted[3] = {false, false, false};
    float StartDelay[3] = {0.0f, 0.0f, 0.0f};
};
} // namespace game
