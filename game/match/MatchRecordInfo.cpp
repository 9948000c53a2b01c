#include "game/match/MatchRecordInfo.h"

#include "game/ui/GameConfig.h"

namespace game
{
void MatchRecordInfo::Reset()
{
    Id = 0;
    DisplayNumber = 0;
    StartValue = 2;
    SituationValue1 = 0;
    SituationValue2 = 0;
    SituationValue3 = 0;
    StatRowId = 0;
    OptionValueA = 1;
    OptionValueB = 1;
    TimeValue = 0.0f;
    StartInning = 1;
    LastInning = GameConfig::get_DefaultMaxInnings();
    RuleFlag1 = true;
    RuleFlag2 = false;
    RuleFlag3 = false;
}

void MatchRecordInfo::ApplySetup(const MatchSetupValues& setup)
{
    const int32_t* v = setup.ints;
    Id = v[0];
    DisplayNumber = v[1];
    SituationValue1 = v[2];
    StartValue = v[3];
    StartInning = v[4];
    LastInning = v[5];
    SituationValue2 = v[6];
    SituationValue3 = v[7];
    StatRowId = v[8];
    OptionValueA = v[9];
    OptionValueB = v[10];
    TimeValue = setup.timeValue;
    RuleFlag1 = setup.flags[0];
    RuleFlag2 = setup.flags[1];
    RuleFlag3 = setup.flags[2];
}
} // namespace game
