#pragma once
// One batter's batting record, the twin of the pitching stat line: eighteen
// counters (0 games, 1 plate appearances, 2 sacrifices, 3-6 singles to home
// runs, 7 runs batted in, 8 runs scored, 9 strikeouts, 10 walks, 11 hit by
// pitch, 12-13 base running, 14 errors), the batting order spot and the
// appearance sequence. Counters saturate at the 32-bit limit.
#include <cstdint>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class BattingRecord : public sys::Object
{
public:
    static constexpr int32_t kCountCount = 18;

    BattingRecord() = default;
    BattingRecord(int32_t uid, int32_t templateId, int32_t teamKey) : Uid(uid), TemplateId(templateId), TeamKey(teamKey) {}

    int32_t get_RecordKind() const { return 0; }
    // An index outside 0-17 raises.
    int32_t GetCount(int32_t index) const;
    void SetCount(int32_t index, int32_t value);
    // Only positive amounts count.
    void AddCount(int32_t index, int32_t amount);
    int32_t GetHits() const;
    bool get_HasAppeared() const { return Sequence != 0; }
    void Clear();

    int32_t Uid = 0;
    int32_t TemplateId = 0;
    int32_t TeamKey = 0;
    int32_t Counts[kCountCount] = {};
    uint8_t Position = 0;
    uint8_t OrderSpot = 0;
    uint8_t Sequence = 0;
};
} // namespace game
