#include "game/match/MatchMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/MatchValueTables.h"
#include "game/core/ParamTables.h"
#include "game/core/generic/MathUtil.h"
#include "game/core/generic/List.h"
#include "game/data/GradeRangeTable.h"
#include "game/data/MatchCurveTables.h"
#include "game/data/SkillDiffTables.h"
#include "game/core/base/GameLog.h"
#include "game/match/MatchPlayer.h"
#include "game/match/MatchState.h"
#include "game/match/MatchTeam.h"
#include "game/match/TeamEntry.h"
#include "game/match/actors/UnitSlot.h"
#include "game/match/fielding/FieldManager.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Mathf.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/SpriteAtlas.h"
#include "scripting-api/Physics/Physics.h"

namespace game
{
using BrumeEngine::Color;
using BrumeEngine::Random;
using BrumeEngine::Rect;
using BrumeEngine::Vector2;
using BrumeEngine::Vector3;

namespace
{
// The palettes of the match: the first float of each row.
float Palette(int32_t row)
{
    return ParamListB::Get(row);
}

FieldPlayInfo* Controller()
{
    return FieldManager::get_Instance()->get_PlayInfo();
}
} // namespace

FieldPlayInfo* MatchMath::SetupStrikeZone()
{
    const float width = Palette(3);
    const float height = Palette(4);
    const float bottom = Palette(5);
    FieldPlayInfo* controller = Controller();
    controller->ZoneCentre = Vector3(0.0f, bottom + height / 2.0f, 0.0f);
    controller->ZoneRect = Rect(-width / 2.0f, bottom, width, height);
    return controller;
}

Vector3 MatchMath::GetZoneCentre()
{
    return Controller()->ZoneCentre;
}

Rect MatchMath::GetZoneRect()
{
    return Controller()->ZoneRect;
}

bool MatchMath::IsInsideZone(float x, float y)
{
    const Rect zone = GetZoneRect();
    const float half = zone.get_width() / 2.0f;
    return -half < x && x < half && zone.get_y() < y && y < zone.get_y() + zone.get_height();
}

int32_t MatchMath::GetZoneCell(float x, float y)
{
    const Rect zone = GetZoneRect();
    const float minX = zone.get_minX(), maxX = zone.get_maxX();
    const float minY = zone.get_minY(), maxY = zone.get_maxY();
    const float w = maxX - minX, h = maxY - minY;
    const int32_t column = x < minX + w / 3.0f ? 0 : (x < maxX - w / 3.0f ? 1 : 2);
    const int32_t row = y > maxY - h / 3.0f ? 0 : (y > minY + h / 3.0f ? 1 : 2);
    return row * 3 + column;
}

Vector2 MatchMath::RandomPointInZone()
{
    const Rect zone = GetZoneRect();
    const float x = Random::Range(zone.get_minX() + 0.1f, zone.get_maxX() - 0.1f);
    const float y = Random::Range(zone.get_minY() + 0.1f, zone.get_maxY() - 0.1f);
    return Vector2(x, y);
}

Vector2 MatchMath::RandomPointNearZoneEdge()
{
    const Rect zone = GetZoneRect();
    const float bx = Random::Range(zone.get_minX() - 0.2f, zone.get_maxX() + 0.2f);
    const float by = Random::Range(zone.get_minY() - 0.2f, zone.get_maxY() + 0.2f);
    const float ex = bx < 0.0f ? zone.get_minX() : zone.get_maxX();
    const float ey = by < 0.8f ? zone.get_minY() : zone.get_maxY();
    return Vector2(ex + 0.1f * bx, ey + 0.1f * by);
}

bool MatchMath::PercentChance(float percent)
{
    if (percent == 0.0f)
        return false;
    return Random::Range(0.0f, 100.0f) <= percent;
}

float MatchMath::InverseLerp(bool unclamped, float min, float max, float value)
{
    const float t = (value - min) / (max - min);
    if (std::isnan(t))
        return 0.0f;
    if (unclamped || (t >= 0.0f && t <= 1.0f))
        return t;
    return t < 0.0f ? 0.0f : 1.0f;
}

float MatchMath::AbilityRatio(float value)
{
    return InverseLerp(false, Palette(1), Palette(0), value);
}

float MatchMath::LerpByAbility(float a, float b, float ability)
{
    return BrumeEngine::Mathf::Lerp(a, b, AbilityRatio(ability));
}

float MatchMath::GetSkillDiffFactor(float a, float b)
{
    const float lo = SkillDiffParams::Get(0);
    const float hi = SkillDiffParams::Get(1);
    const float d = std::fmax(lo, std::fmin(hi, a - b));
    return SkillDiffCurve::Get(MathUtil::RoundToInt(d - lo)) * 0.01f;
}

float MatchMath::RandomByAbility(bool alternate, float ability)
{
    const int32_t c = alternate ? 135 : 131;
    const float upper = LerpByAbility(TuningTable::GetValue(c), TuningTable::GetValue(c + 2), ability);
    const float lower = LerpByAbility(TuningTable::GetValue(c + 1), TuningTable::GetValue(c + 3), ability);
    return Random::Range(lower, upper);
}

Vector3 MatchMath::GetBasePosition(int32_t base)
{
    switch (base)
    {
    case 1:
        return Vector3(19.1f, 0.0f, 19.4f);
    case 2:
        return Vector3(0.0f, 0.0f, 38.5f);
    case 3:
        return Vector3(-19.1f, 0.0f, 19.4f);
    default:
        return Vector3(0.0f, 0.0f, 0.0f);
    }
}

float MatchMath::GetYaw(float x1, float z1, float x2, float z2)
{
    return std::atan2(x2 - x1, z2 - z1) * 180.0f / 3.1415927f;
}

Vector3 MatchMath::GetPointAtYawOffset(float x1, float z1, float x2, float z2, float offset, float distance)
{
    const float a = (GetYaw(x1, z1, x2, z2) - offset) * 3.1415927f / 180.0f;
    return Vector3(x1 + std::sin(a) * distance, 0.0f, z1 + std::cos(a) * distance);
}

Vector3 MatchMath::GetPointToward(float x1, float z1, float x2, float z2, float distance)
{
    const Vector3 start(x1, 0.0f, z1);
    const Vector3 direction = Vector3::Normalize(Vector3(x2 - x1, 0.0f, z2 - z1));
    return Vector3(start.x + direction.x * distance, 0.0f, start.z + direction.z * distance);
}

bool MatchMath::HasGroundBelow(float x, float y, float z)
{
    BrumeEngine::RaycastHit hit;
    return BrumeEngine::Physics::Raycast(Vector3(x, y + 1.0f, z), Vector3(0.0f, -1.0f, 0.0f), hit, y + 1.0f,
                                         FieldLayerMask());
}

namespace
{
// A segment as a ray: its direction and length.
float SegmentRay(const Vector3& from, const Vector3& to, Vector3& direction)
{
    const Vector3 delta(to.x - from.x, to.y - from.y, to.z - from.z);
    direction = Vector3::Normalize(delta);
    return std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
}
} // namespace

bool MatchMath::CastSegment(int32_t layerMask, const Vector3& from, const Vector3& to, bool useSphere, Vector3& point,
                            BrumeEngine::GameObject*& hitObject, Vector3& normal)
{
    Vector3 direction;
    const float length = SegmentRay(from, to, direction);
    BrumeEngine::RaycastHit hit;
    const bool found = useSphere
                           ? BrumeEngine::Physics::CapsuleCast(from, from, 0.077f, direction, hit, length, layerMask)
                           : BrumeEngine::Physics::Raycast(from, direction, hit, length, layerMask);
    if (found && BrumeEngine::Object::IsAlive(hit.gameObject))
    {
        point = hit.point;
        hitObject = hit.gameObject;
        normal = hit.normal;
        return true;
    }
    point = Vector3();
    hitObject = nullptr;
    normal = Vector3();
    return false;
}

bool MatchMath::SegmentMeetsAny(int32_t layerMask, const Vector3& from, const Vector3& to)
{
    Vector3 direction;
    const float length = SegmentRay(from, to, direction);
    BrumeEngine::RaycastHit hit;
    return BrumeEngine::Physics::Raycast(from, direction, hit, length, layerMask);
}

float MatchMath::DistanceToFence(float x, float z)
{
    BrumeEngine::RaycastHit hit;
    Vector3 h;
    if (BrumeEngine::Physics::Raycast(Vector3(0.0f, 1.0f, 0.0f), Vector3(x, 0.0f, z), hit, 150.0f, FieldLayerMask()))
        h = hit.point;
    const float dx = x - h.x, dy = 0.0f - 1.0f, dz = z - h.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int32_t MatchMath::GetFieldPosition(int32_t positionCode)
{
    if (positionCode >= 2 && positionCode <= 9)
        return positionCode;
    if (positionCode >= 10 && positionCode <= 12)
        return 1;
    return 0;
}

bool MatchMath::IsStatRowOpen(int32_t statId)
{
    const StatRow* row = StatTable::Get(statId);
    return row == nullptr || !row->hasSubRecord;
}

bool MatchMath::IsKindAllowed(bool flag, int32_t kind)
{
    if (!flag)
        return kind == 1 || kind == 3;
    return kind == 2 || kind == 3 || kind == 5;
}

namespace
{
MatchState& CurrentMatch()
{
    MatchState* match = MatchState::get_Current();
    if (match == nullptr)
        RaiseNullReference();
    return *match;
}

MatchPlayer& Required(MatchPlayer* player)
{
    if (player == nullptr)
        RaiseNullReference();
    return *player;
}
} // namespace

bool MatchMath::IsRunnerInScoringPosition()
{
    MatchState& match = CurrentMatch();
    if (match.FieldSlots == nullptr)
        RaiseNullReference();
    return match.FieldSlots->GetByType(12) != nullptr || match.FieldSlots->GetByType(13) != nullptr;
}

bool MatchMath::IsPitchInGroup(const MatchPlayer& player, int32_t pitchCode)
{
    const int32_t index = player.Abilities->IndexOfPitch(pitchCode);
    return index == 0 || index == 1 || index == 5 || index == 6;
}

bool MatchMath::PickPitchForCurrentPitcher(int32_t& slotIndex, Vector3& target)
{
    MatchState& match = CurrentMatch();
    MatchPlayer& pitcher = Required(match.FieldSlots != nullptr ? match.FieldSlots->GetByType(1) : nullptr);
    slotIndex = pitcher.Abilities->IndexOfPitch(pitcher.Abilities->PickPitchCode());
    const Vector2 point = pitcher.Abilities->RandomPointInCell(false);
    target = Vector3(point.x, point.y, 0.0f);
    return slotIndex != 8;
}

float MatchMath::GetPitchScatter(float x, float y)
{
    const float m1 = ParamListD::Get(9), m2 = ParamListD::Get(10), m3 = ParamListD::Get(11);
    const Rect zone = GetZoneRect();
    const float ax = std::fabs(x) / (zone.get_width() / 2.0f);
    const float ay = std::fabs(y - GetZoneCentre().y) / (zone.get_height() / 2.0f);
    float l = std::fmax(ax, ay);
    float m = m1;
    if (l > 1.0f)
    {
        l = 1.0f - std::fmod(l, 1.0f);
        m = m3;
    }
    MatchState& match = CurrentMatch();
    MatchPlayer& batter = Required(match.get_BattingTeam()->get_CurrentBatter());
    const float bs = batter.Abilities->GetSkillValue(4);
    const bool risp = IsRunnerInScoringPosition();
    MatchPlayer& pitcher = Required(match.get_FieldingTeam()->GetPlayerAtPosition(1));
    const float ps = pitcher.Abilities->GetSkillValue(risp ? 13 : 12);
    const float lerp = LerpByAbility(PitchingCurve::Get(risp ? 7 : 5), PitchingCurve::Get(risp ? 6 : 4), ps);
    const float f = SkillDiffParams::Get(risp ? 8 : 5);
    const float gap = GetSkillDiffFactor(ps, bs);
    float k = (m + (m2 - m) * l + lerp) * (f * 0.01f * gap + 1.0f);
    const float fatigue = static_cast<float>(pitcher.get_Fatigue());
    const float start = ParamListD::Get(39);
    if (fatigue >= 1.0f && start < fatigue)
    {
        const float p = std::clamp((fatigue - start) / (ParamListD::Get(40) - start), 0.0f, 1.0f);
        k += p * ParamListD::Get(44);
    }
    // A NaN from an unloaded list is no radius either.
    return k < 0.0f || std::isnan(k) ? 0.0f : k * 0.072f;
}

Vector2 MatchMath::RollPitchScatter(float x, float y)
{
    const float s = GetPitchScatter(x, y);
    const Vector2 u = Random::get_insideUnitCircle();
    const float r = Random::Range(0.0f, 1.0f);
    // Bands A-E between rows 4-8, chosen by the probabilities of rows 12-15.
    int32_t band = 4;
    float threshold = 0.0f;
    for (int32_t i = 0; i < 4; ++i)
    {
        threshold += ParamListD::Get(12 + i);
        if (r < threshold)
        {
            band = i;
            break;
        }
    }
    const float inner = band == 0 ? 0.0f : ParamListD::Get(3 + band);
    const float outer = ParamListD::Get(4 + band);
    GameLog::WarningFormat("Pitch scatter between {0} and {1}.", {sys::Box<float>(inner), sys::Box<float>(outer)});
    const float px = (u.x < 0.0f ? -inner : inner) + u.x * (outer - inner);
    const float py = (u.y < 0.0f ? -inner : inner) + u.y * (outer - inner);
    return Vector2(px * s, py * s);
}

int32_t MatchMath::ClassifySituation(int32_t homeRuns, int32_t awayRuns, int32_t halfRuns, bool isHomeSide,
                                     int32_t inning)
{
    const int32_t own = isHomeSide ? homeRuns : awayRuns;
    const int32_t opp = isHomeSide ? awayRuns : homeRuns;
    const int32_t d = own - opp;
    if (d > 0 && inning >= 9)
        return halfRuns > 0 ? 10 : 9;
    if (own < opp - halfRuns)
    {
        if (halfRuns > 0)
            return 8;
        if (d == -1 || d == -2)
            return 6;
        return d <= -3 ? 7 : 0;
    }
    if (halfRuns < 1)
        return 1;
    if (halfRuns > 2)
        return 5;
    if (own <= opp)
        return 4;
    return d > 2 ? 3 : 2;
}

int32_t MatchMath::PickStrategyOption(int32_t situation, int32_t homeRuns, int32_t awayRuns, bool isHomeSide,
                                      int32_t& kind, int32_t& option)
{
    kind = 0;
    option = 0;
    const int32_t own = isHomeSide ? homeRuns : awayRuns;
    const int32_t opp = isHomeSide ? awayRuns : homeRuns;
    int32_t options[2] = {0, 0};
    int32_t count = 0;
    if (own < opp || situation == 4 || situation == 5)
        options[count++] = 1;
    else if (situation >= 1 && situation <= 3)
    {
        options[count++] = 1;
        options[count++] = 2;
    }
    if (count == 0)
        return 0;
    const float v = Random::Range(0.0f, static_cast<float>(count));
    for (int32_t i = 1; i <= count; ++i)
        if (static_cast<float>(i) > v)
        {
            option = options[i - 1];
            kind = 3;
            break;
        }
    return count;
}

namespace
{
int32_t BandOver(float value, int32_t firstRow)
{
    for (int32_t band = 1; band <= 5; ++band)
        if (value < ColorPaletteC::Get(firstRow + band - 1))
            return band;
    return 6;
}
} // namespace

int32_t MatchMath::GetBand(float value)
{
    return BandOver(value, 68);
}

int32_t MatchMath::GetBandB(float value)
{
    return BandOver(value, 62);
}

Color MatchMath::GetBandColour(float value)
{
    static const Color kBands[6] = {
        Color(0.23529412f, 0.23529412f, 1.0f, 0.4f), Color(0.39215687f, 0.39215687f, 1.0f, 0.4f),
        Color(0.8156863f, 0.8156863f, 1.0f, 0.4f),   Color(1.0f, 0.8627451f, 0.8627451f, 0.4f),
        Color(1.0f, 0.5568628f, 0.5568628f, 0.4f),   Color(1.0f, 0.36078432f, 0.36078432f, 0.4f)};
    return kBands[GetBand(value) - 1];
}

sys::Object* MatchMath::GetGradeSprite(BrumeEngine::SpriteAtlas* atlas, float value, sys::Object*& sprite)
{
    static const char* const kGrades[] = {"S", "A", "B", "C", "D"};
    static const char* const kSprites[] = {"grade_s", "grade_a", "grade_b", "grade_c", "grade_d", "grade_none"};
    const char* name = GradeRangeTable::FindName(value);
    size_t index = 5;
    for (size_t i = 0; name != nullptr && i < 5; ++i)
        if (std::strcmp(name, kGrades[i]) == 0)
        {
            index = i;
            break;
        }
    if (atlas == nullptr)
        RaiseNullReference();
    sprite = atlas->GetSprite(kSprites[index]);
    return sprite;
}

Color MatchMath::GetHeatColour(float value)
{
    if (value < 1.0f)
        return Color(1.0f, 1.0f, 1.0f, 0.8f);
    if (value < 2.5f)
        return Color(1.0f, 0.9490196f, 0.8f, 0.8f);
    if (value < 5.0f)
        return Color(1.0f, 0.9019608f, 0.6f, 0.8f);
    if (value < 7.5f)
        return Color(1.0f, 0.8509804f, 0.4f, 0.8f);
    return Color(1.0f, 1.0f, 0.0f, 0.8f);
}

void MatchMath::GetViewDefaults(float& a, float& b, float& c, float& d)
{
    a = 45.0f;
    b = 20.0f;
    c = 9.0f;
    d = 80.0f;
}
} // namespace game
