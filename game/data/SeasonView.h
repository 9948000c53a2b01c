#pragma once
// A player's numbers as the player screens show them during a match: this
// match's counters added to the season's, or a record that holds both the
// batting and the pitching season (a two-way player) read alone.
#include <cstdint>

#include "game/data/BattingRecord.h"
#include "game/data/PlayerStatLine.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
// A season record serving as batting and pitching record at once.
class TwoWayRecord : public sys::Object
{
public:
    int32_t get_RecordKind() const { return 3; }

    sys::Ref<BattingRecord> Batting;
    sys::Ref<PlayerStatLine> Pitching;
};

class SeasonView : public sys::Object
{
public:
    SeasonView() = default;
    SeasonView(int32_t uid, int32_t templateId, int32_t kind) : Uid(uid), TemplateId(templateId), Kind(kind) {}

    void Clear();
    // Either record may be null.
    void SetBatting(BattingRecord* match, BattingRecord* season);
    void SetPitching(PlayerStatLine* match, PlayerStatLine* season);
    void SetTwoWay(TwoWayRecord* record) { TwoWay = record; }

    // Sums saturate; an index outside 0-17 or no record reads 0.
    int32_t GetBattingValue(int32_t index) const;
    int32_t GetPitchingValue(int32_t index) const;

    int32_t Uid = 0;
    int32_t TemplateId = 0;
    int32_t Kind = 0;
    sys::Ref<BattingRecord> MatchBatting;
    sys::Ref<BattingRecord> SeasonBatting;
    sys::Ref<PlayerStatLine> MatchPitching;
    sys::Ref<PlayerStatLine> SeasonPitching;
    sys::Ref<TwoWayRecord> TwoWay;
};
} // namespace game
