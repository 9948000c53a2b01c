#pragma once
// A match record with two team entries of cards for the match tests: the
// away side (owner 101) and the home side (owner 102), nine batters each
// (lineup 0-8 at positions 2-9 and one more), a starter at staff order 0 and
// a reliever at staff order 5 (both off the lineup), and a bench batter.
#include <string>
#include <vector>

#include "game/data/cards/tests/CardFixture.h"
#include "game/match/TeamEntry.h"
#include "game/match/engine/MatchRecord.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace gametest
{
// Templates: 102-109 fielders at positions 2-9, 110 a relief pitcher, 101 a
// starter, 120 a bench infielder playing position 6.
inline std::vector<CardTemplate> MatchTemplates()
{
    std::vector<CardTemplate> templates = {{101, 1, 0, 4}, {110, 10, 0, 3}, {120, 6}, {121, 4}};
    for (int32_t position = 2; position <= 9; ++position)
        templates.push_back({100 + position, position});
    return templates;
}

inline sys::Ref<game::TeamEntry> MakeEntry(int32_t side, int32_t ownerId, int32_t uidBase)
{
    sys::Ref<game::TeamEntry> entry = sys::New<game::TeamEntry>();
    entry->Side = side;
    entry->OwnerId = ownerId;
    entry->IsUserTeam = side == 0;
    entry->TeamId = 500 + side;
    entry->StarterOrder = 0;
    int32_t uid = uidBase;
    for (int32_t position = 2; position <= 9; ++position)
        entry->Players->Add(CardTables::Card(uid++, 100 + position, position - 2, position));
    entry->Players->Add(CardTables::Card(uid++, 121, 8, 4)); // order 8 (a second 4: later wins)
    entry->Players->Add(CardTables::Card(uid++, 120, 9, 6)); // bench
    entry->Players->Add(CardTables::Card(uid++, 101, -1, 13, 0, 1));
    entry->Players->Add(CardTables::Card(uid++, 110, -1, 13, 5, 10));
    return entry;
}

inline sys::Ref<game::MatchRecord> MakeRecord(int32_t kind = 1)
{
    sys::Ref<game::MatchRecord> record = sys::New<game::MatchRecord>(kind);
    record->Teams->Add(MakeEntry(0, 101, 1).Get());
    record->Teams->Add(MakeEntry(1, 102, 100).Get());
    return record;
}
} // namespace gametest
