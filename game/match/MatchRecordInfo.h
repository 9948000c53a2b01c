#pragma once
// The match parameters a match record keeps beside its two team entries:
// the id, the numbers the screens show, the values the situation and the
// line score start from and three rule flags. Plain stores; nothing is
// range-checked here (the situation and the tuning tables check what they
// use).
#include <cstdint>

namespace game
{
// The setup as received: eleven ints, a float and three flags in the order
// the server sends them.
struct MatchSetupValues
{
    int32_t ints[11] = {0, 0, 0, 0, 1, 12, 0, 0, 0, 0, 0};
    float timeValue = 0.0f;
    bool flags[3] = {true, false, false};
};

class MatchRecordInfo
{
public:
    MatchRecordInfo() { Reset(); }

    // Defaults; the last inning is the configured default.
    void Reset();
    // The received order differs from the field order (the third int is the
    // first situation value, the fourth the start value).
    void ApplySetup(const MatchSetupValues& setup);

#define BRUME_INFO_FIELD(Type, Name)                                                                                   \
    Type get_##Name() const { return Name; }                                                                           \
    MatchRecordInfo& set_##Name(Type value)                                                                            \
    {                                                                                                                  \
        Name = value;                                                                                                  \
        return *this;                                                                                                  \
    }
    BRUME_INFO_FIELD(int32_t, Id)
    BRUME_INFO_FIELD(int32_t, DisplayNumber)
    BRUME_INFO_FIELD(int32_t, StartValue)
    BRUME_INFO_FIELD(int32_t, SituationValue1)
    BRUME_INFO_FIELD(int32_t, SituationValue2)
    BRUME_INFO_FIELD(int32_t, SituationValue3)
    BRUME_INFO_FIELD(int32_t, StatRowId)
    BRUME_INFO_FIELD(int32_t, OptionValueA)
    BRUME_INFO_FIELD(int32_t, OptionValueB)
    BRUME_INFO_FIELD(float, TimeValue)
    BRUME_INFO_FIELD(int32_t, StartInning)
    BRUME_INFO_FIELD(int32_t, LastInning)
    BRUME_INFO_FIELD(bool, RuleFlag1)
    BRUME_INFO_FIELD(bool, RuleFlag2)
    BRUME_INFO_FIELD(bool, RuleFlag3)
#undef BRUME_INFO_FIELD

    int32_t Id;
    int32_t DisplayNumber;
    int32_t StartValue;
    int32_t SituationValue1;
    int32_t SituationValue2;
    int32_t SituationValue3;
    int32_t StatRowId;
    int32_t OptionValueA;
    int32_t OptionValueB;
    float TimeValue;
    int32_t StartInning;
    int32_t LastInning;
    bool RuleFlag1;
    bool RuleFlag2;
    bool RuleFlag3;
};
} // namespace game
