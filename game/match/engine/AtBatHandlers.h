#pragma once
// The operations that move an at-bat forward at its fixed moments: the
// contact and the launch of the batted ball, the result of a pitch not put in
// play, the batted ball's path events, the out and safe calls, the reactions
// to started runners and strikeouts, the tie-break runners and the direction
// tallies. They keep no state: everything lives in the current match.
#include <cstdint>
#include <string>

#include "scripting-api/Core/Vectors.h"

namespace game
{
class BallPath;
class MatchPlayer;
class MatchSituation;
class MatchState;

// The play phase of a pitch or a batted ball.
class PlayOutcome
{
public:
    // 3 hit by pitch; a pitch taken outside the zone 2 (4 on ball four);
    // else 1 (5 on strike three).
    static int32_t FromPitch(const MatchSituation& situation, const BrumeEngine::Vector2& point);
    // From the path's first home-run-marker arc (-1 none) and whether an
    // active arc ends out of play: 12 over the marker on the fly, 11 out of
    // the field after a bounce, 10 fair, 7 a two-strike bunted foul, 13 foul.
    static int32_t FromBattedBall(const MatchSituation& situation, int32_t markerArc, bool outOfPlayArc);
    // The same over the batted ball's path (none: fair or foul only).
    static int32_t FromBattedBall(const MatchSituation& situation, const BallPath* path);
};

class AtBatHandlers
{
public:
    static MatchState* get_Match();

    static void LaunchBattedBall();
    static void ReleaseBattedBall();
    static void RollSwingRandoms();
    static void ApplyPitchResult();
    static void ReactToRunners();
    static void ReactToStrikeout();
    static void OnBallTrackEvent(int32_t kind);
    static void CallRunner(int32_t slot, bool isOut);
    static void OnFieldCall(int32_t kind, int32_t positionSlot, int32_t base);
    static void ApplyFieldCall(int32_t kind, MatchPlayer* player, int32_t base);
    static void PlayTwoStrikeVoice();
    static void PrepareUpcomingBatters();
    static void RecordBattedBallDirection();
    // 0 left (yaw below -15), 1 centre (below 15), 2 right.
    static int32_t DirectionOfYaw(float yaw) { return yaw < -15.0f ? 0 : yaw < 15.0f ? 1 : 2; }
    static bool CheckReactionCondition(int32_t conditionId, int32_t leadState, int32_t runDiff);

    static void LogTagged(const std::string& text, int32_t a, int32_t b);
    static void CameraFollowBall();
    static void PlayReaction69();
    static void PlayReaction70(int32_t mode);
    static void PlayReactionByKind(int32_t kind);
    static void ResetRunnersCommand();
    static void ShowPitchPanelState();
    // Raises 22 when the current event is 21 (the delivery is over).
    static void FinishEvent21();
    static void IssueBaseCommand6();
    static void IssueActorCommand14();
    static void IssueActorCommand15();
    static void IssueActorCommand15Kind1();
    static void IssueActorCommand15Kind3();
};
} // namespace game
