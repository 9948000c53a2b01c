#pragma once
// Small stateless helpers the match engine, the fielding simulation and the
// overlays share: the strike zone and its nine cells (0-2 top row left to
// right, 4 the centre, 8 bottom right), percent chances, ability ratios, base
// positions and ground angles, field probes, the situation classifiers of
// the automatic manager and value-band colours. Everything they read comes
// from the field controller, the current match and the tuning lists.
#include <cstdint>

#include "scripting-api/Core/Color.h"
#include "scripting-api/Core/Rect.h"
#include "scripting-api/Core/Vectors.h"

namespace BrumeEngine
{
class GameObject;
}

namespace BrumeEngine
{
class SpriteAtlas;
}
namespace sys
{
class Object;
}

namespace game
{
class FieldPlayInfo;
class MatchPlayer;

struct MatchMath
{
    // The field's collision layer (the game's layer code 13).
    static constexpr int32_t kFieldLayer = 13;

    // Zone width, height and bottom from the palette (rows 3, 4, 5); once
    // per match.
    static FieldPlayInfo* SetupStrikeZone();
    static BrumeEngine::Vector3 GetZoneCentre();
    static BrumeEngine::Rect GetZoneRect();
    // Strict on all four sides.
    static bool IsInsideZone(float x, float y);
    // Points outside fall into the nearest edge cell.
    static int32_t GetZoneCell(float x, float y);
    static BrumeEngine::Vector2 RandomPointInZone();
    static BrumeEngine::Vector2 RandomPointNearZoneEdge();

    // Never for 0; always for 100.
    static bool PercentChance(float percent);
    // A 0/0 ratio (both ends equal, the value on them) is 0.
    static float InverseLerp(bool unclamped, float min, float max, float value);
    // The ability's place between the palette's minimum (row 1) and maximum
    // (row 0), clamped; 0 when the two rows are equal (an unloaded list).
    static float AbilityRatio(float value);
    static float LerpByAbility(float a, float b, float ability);
    static float GetSkillDiffFactor(float a, float b);
    static float RandomByAbility(bool alternate, float ability);

    // 1 first, 2 second, 3 third base, anything else home plate.
    static BrumeEngine::Vector3 GetBasePosition(int32_t base);
    // Degrees, 0 along +z, positive toward +x.
    static float GetYaw(float x1, float z1, float x2, float z2);
    static BrumeEngine::Vector3 GetPointAtYawOffset(float x1, float z1, float x2, float z2, float offset, float distance);
    static BrumeEngine::Vector3 GetPointToward(float x1, float z1, float x2, float z2, float distance);
    static bool HasGroundBelow(float x, float y, float z);
    // A hit counts only on a live object; otherwise the outputs are cleared.
    static bool CastSegment(int32_t layerMask, const BrumeEngine::Vector3& from, const BrumeEngine::Vector3& to,
                            bool useSphere, BrumeEngine::Vector3& point, BrumeEngine::GameObject*& hitObject,
                            BrumeEngine::Vector3& normal);
    // Whether the segment meets anything on the layers, live or not: where it
    // meets nothing, CastSegment without the sphere meets nothing on any of
    // those layers.
    static bool SegmentMeetsAny(int32_t layerMask, const BrumeEngine::Vector3& from, const BrumeEngine::Vector3& to);
    static float DistanceToFence(float x, float z);
    static int32_t FieldLayerMask() { return 1 << kFieldLayer; }

    // Card position codes 2-9 as they are, the pitcher codes 10-12 as 1,
    // everything else (1 included) 0.
    static int32_t GetFieldPosition(int32_t positionCode);
    static bool IsKindAllowed(bool flag, int32_t kind);
    static bool IsKindMiddle(int32_t kind) { return kind >= 3 && kind <= 5; }
    // No stat row, or one without its sub-record.
    static bool IsStatRowOpen(int32_t statId);

    // The current match has a runner on second or third.
    static bool IsRunnerInScoringPosition();
    // The pitch sits in slot 0, 1, 5 or 6 of the player's pitch slots.
    static bool IsPitchInGroup(const MatchPlayer& player, int32_t pitchCode);
    // The current pitcher's drawn pitch slot and target; false for no pitch.
    static bool PickPitchForCurrentPitcher(int32_t& slotIndex, BrumeEngine::Vector3& target);
    // Radius of the current pitcher's scatter around a target; never below 0.
    static float GetPitchScatter(float x, float y);
    static BrumeEngine::Vector2 RollPitchScatter(float x, float y);

    static int32_t ClassifySituation(int32_t homeRuns, int32_t awayRuns, int32_t halfRuns, bool isHomeSide,
                                     int32_t inning);
    // Returns the number of options; kind 3 when one was taken.
    static int32_t PickStrategyOption(int32_t situation, int32_t homeRuns, int32_t awayRuns, bool isHomeSide,
                                      int32_t& kind, int32_t& option);

    static int32_t GetBand(float value);
    static int32_t GetBandB(float value);
    static BrumeEngine::Color GetBandColour(float value);
    static BrumeEngine::Color GetHeatColour(float value);
    static void GetViewDefaults(float& a, float& b, float& c, float& d);
    // The atlas's sprite of the value's grade: grade rows "S", "A", "B",
    // "C" and "D" show "grade_s" to "grade_d", anything else "grade_none".
    static sys::Object* GetGradeSprite(BrumeEngine::SpriteAtlas* atlas, float value, sys::Object*& sprite);
};
} // namespace game
