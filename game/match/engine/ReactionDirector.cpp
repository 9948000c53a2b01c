#include "game/match/engine/ReactionDirector.h"

#include <algorithm>

#include "game/core/base/GameLog.h"
#include "game/match/MatchState.h"
#include "game/match/MatchTeam.h"
#include "game/match/actors/UnitSlot.h"
#include "game/match/engine/AtBatHandlers.h"
#include "game/match/engine/CameraController.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Quaternion.h"

namespace game
{
bool ReactionDirector::RowPasses(const ReactionRow& row, int32_t leadState, int32_t runDiff) const
{
    const MatchSituation* situation = Match->get_Situation();
    const size_t pairs = std::min(row.conditionTypes.size(), row.conditionValues.size());
    for (size_t i = 0; i < pairs; ++i)
    {
        if (row.conditionRow > 0 && !AtBatHandlers::CheckReactionCondition(row.conditionRow, leadState, runDiff))
            return false;
        const float value = static_cast<float>(row.conditionValues[i]);
        bool pass;
        switch (row.conditionTypes[i])
        {
        case 0: pass = true; break;
        case 1: pass = MatchSituation::get_BattedBallDistance() >= value; break;
        case 2: pass = MatchSituation::get_BattedBallDistance() <= value; break;
        case 3: pass = situation->get_LaunchYaw() >= value; break;
        case 4: pass = situation->get_LaunchYaw() <= value; break;
        default:
            GameLog::ErrorFormat("Reaction condition type {0} is unknown.", {sys::Box<int32_t>(row.conditionTypes[i])});
            pass = false;
            break;
        }
        if (!pass)
            return false;
    }
    return true;
}

float ReactionDirector::Play(int32_t code, int32_t position)
{
    NextCode = 0;
    Played.push_back(code);
    const ReactionTable::Groups* groups = ReactionTable::Get(code);
    if (groups == nullptr || Match == nullptr || Match->Situation == nullptr)
        return 0.0f;
    const MatchSituation* situation = Match->get_Situation();
    const bool bottom = situation->get_IsBottomHalf();
    const int32_t runDiff = bottom ? situation->GetHomeRuns() - situation->GetAwayRuns()
                                   : situation->GetAwayRuns() - situation->GetHomeRuns();
    const int32_t leadState = runDiff == 0 ? 0 : runDiff > 0 ? 1 : 2;

    const std::vector<ReactionRow>* always = nullptr;
    std::vector<const std::vector<ReactionRow>*> candidates;
    int32_t total = 0;
    for (const auto& [key, rows] : *groups)
    {
        if (rows.empty())
            continue;
        bool qualifies = true;
        for (const ReactionRow& row : rows)
            if (!RowPasses(row, leadState, runDiff))
            {
                qualifies = false;
                break;
            }
        if (!qualifies)
            continue;
        const ReactionRow& first = rows.front();
        if (first.weight <= 0)
            continue;
        if (first.order < 0)
        {
            always = &rows;
            continue;
        }
        candidates.push_back(&rows);
        total += first.weight;
    }
    if (candidates.empty())
        return 0.0f;
    // The weights are percentages out of at least 100: below that total the
    // draw may choose nothing.
    int32_t r = BrumeEngine::Random::Range(0, std::max(total, 100));
    const std::vector<ReactionRow>* chosen = nullptr;
    for (const std::vector<ReactionRow>* rows : candidates)
    {
        r -= rows->front().weight;
        if (r < 0)
        {
            chosen = rows;
            break;
        }
    }
    if (chosen == nullptr)
        return 0.0f;
    if (always != nullptr)
        PlayRows(*always, position);
    Duration = PlayRows(*chosen, position);
    return Duration;
}

float ReactionDirector::PlayRows(const std::vector<ReactionRow>& rows, int32_t position)
{
    float result = 0.0f;
    bool shotSet = false;
    MatchPlayer* player = nullptr;
    UnitSlot* slots = Match->get_FieldSlots();
    for (const ReactionRow& row : rows)
    {
        result = std::max(result, row.duration);
        if (player == nullptr && slots != nullptr)
        {
            switch (row.actorSlot)
            {
            case 11: player = slots->GetByType(1); break;
            case 12: player = slots->GetByType(2); break;
            case 13: player = slots->GetByType(10); break;
            case 14: case 15: player = slots->GetByType(position); break;
            default: break;
            }
        }
        if (!shotSet && row.cameraShot.size() > 1)
        {
            const int32_t shot = std::atoi(row.cameraShot.c_str());
            shotSet = true;
            if (shot != 172)
                if (CameraController* camera = Match->get_Camera())
                    camera->PlayShot(shot, 0, row.actorSlot == 99 ? static_cast<const void*>(Match->get_Ball()) : player);
        }
        // The motion's variant is drawn even when no presentation shows it.
        int32_t actorCode = 0;
        switch (row.actionKind)
        {
        case 11: actorCode = 1; break;
        case 12: actorCode = 2; break;
        case 13: actorCode = 10; break;
        case 14: case 15: actorCode = position; break;
        default: break;
        }
        if (actorCode != 0 && slots != nullptr && slots->GetByType(actorCode) != nullptr)
            Motions.emplace_back(row.actionKind, BrumeEngine::Random::Range(row.variantMin, row.variantMax + 1));
        if (row.nextCode != 0)
            NextCode = row.nextCode;
    }
    return result;
}

void ReactionDirector::Update(float deltaTime)
{
    Elapsed += deltaTime;
    if (NextCode != 0 && Elapsed > Duration)
    {
        Elapsed = 0.0f;
        Duration = Play(NextCode, 21);
    }
}
} // namespace game
