#pragma once
// One pitcher's pitching record: eighteen counters with the keys of whose
// record it is. Serves a single match, a season line from the server and a
// team total. The line keeps no rules: the match code decides when a counter
// moves. Counters saturate at the 32-bit limit (season totals come from the
// server).
#include <cstdint>
#include <string>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class PlayerStatLine : public sys::Object
{
public:
    enum Stat : int32_t
    {
        GamesPitched,
        Outs,
        Wins,
        Losses,
        Saves,
        BattersFaced,
        SacrificesAllowed,
        HitsAllowed,
        HomeRunsAllowed,
        EarnedRuns,
        Strikeouts,
        Walks,
        HitBatsmen,
        QualityStarts,
        CompleteGames,
        Shutouts,
        Holds,
        Errors,
        kStatCount
    };

    PlayerStatLine() = default;
    PlayerStatLine(int32_t uid, int32_t templateId, int32_t teamKey) : Uid(uid), TemplateId(templateId), TeamKey(teamKey) {}

    int32_t get_RecordKind() const { return 1; }
    void ClearStats();
    // A negative value is ignored. An index outside 0-17 raises.
    void SetStat(int32_t index, int32_t value);
    // Any value; an index outside 0-17 is ignored.
    void SetStatChecked(int32_t index, int32_t value);
    // Only positive amounts count. An index outside 0-17 raises.
    void AddStat(int32_t index, int32_t amount);
    int32_t GetStat(int32_t index) const;
    int32_t GetStatOrZero(int32_t index) const;
    // An unknown code reads GamesPitched.
    int32_t GetStatByCode(int32_t code) const;
    static int32_t IndexOfCode(int32_t code);

    std::string GetInningsText() const;
    float GetInnings() const;
    uint16_t GetWalksAndHitBatsmen() const;
    float GetEra() const;
    float GetOpponentAverage() const;
    float GetWalksAndHitsPerInning() const;
    float GetWinRate() const;
    float GetStrikeoutsPerNine() const;
    float GetWalksPerNine() const;
    float GetWalksPerStrikeout() const;

    void AddAll(const PlayerStatLine& other);
    void CopyTo(PlayerStatLine& other) const;
    sys::Ref<PlayerStatLine> Clone() const;

    int32_t Uid = 0;
    int32_t TemplateId = 0;
    int32_t TeamKey = 0;
    int32_t Stats[kStatCount] = {};
    uint8_t Position = 0;
    uint8_t AppearanceOrder = 0;
    int32_t PitchCount = 0;
};
} // namespace game
