#pragma once
// The match's tuning numbers: float parameter arrays (the first row of
// their table; Clear keeps the values), float parameter lists (one number
// per row, exactly N rows or the table stays empty) and the tuning grid
// (98 constants in five variants, one variant current for the process).
// Keys are the entries' numbers; a key outside the table logs and gives 0.
#include <array>
#include <cstdint>

#include "game/core/generic/Singleton.h"
#include "game/data/MasterTableKinds.h"

namespace game
{
// The error of a parameter list's Get (description, key).
constexpr const char* kParamListMissFormat = "{0}: no parameter {1}.";
// The error of a field beyond a parameter array (description, index).
constexpr const char* kParamArrayOverflowFormat = "{0}: no parameter {1} to set.";

#define BRUME_PARAM_ARRAY(Name, Count)                                                                                 \
    class Name : public FixedArrayTable<float, Count>, public Singleton<Name>                                          \
    {                                                                                                                  \
    public:                                                                                                            \
        static constexpr int32_t kCount = Count;                                                                       \
        Name();                                                                                                        \
        static float Get(int32_t key) { return get_Instance()->FixedArrayTable::Get(key); }                            \
    };

#define BRUME_PARAM_LIST(Name, Count)                                                                                  \
    class Name : public ValueListTable<float>, public Singleton<Name>                                                  \
    {                                                                                                                  \
    public:                                                                                                            \
        static constexpr int32_t kCount = Count;                                                                       \
        Name();                                                                                                        \
        static float Get(int32_t key) { return get_Instance()->ValueListTable::Get(key); }                             \
    };

BRUME_PARAM_ARRAY(MatchParamTable, 128)
BRUME_PARAM_ARRAY(CurveParamTable, 54)
BRUME_PARAM_ARRAY(ModeParamTable, 9)

BRUME_PARAM_LIST(PlayParamList, 68)
BRUME_PARAM_LIST(FieldParamList, 46)
BRUME_PARAM_LIST(EffectParamList, 20)
BRUME_PARAM_LIST(ActorParamList, 33)
BRUME_PARAM_LIST(ParamListA, 74)
BRUME_PARAM_LIST(ParamListB, 27)
BRUME_PARAM_LIST(ParamListC, 28)
BRUME_PARAM_LIST(ParamListD, 70)
BRUME_PARAM_LIST(ParamListE, 23)

#undef BRUME_PARAM_ARRAY
#undef BRUME_PARAM_LIST

// 98 constants, each in five variants; row i of the table holds constant i,
// field j its variant j. The current variant is set by the match setup from
// the match record (server data): a variant outside 0-4 is a miss.
class EngineTuningGrid : public MasterTable, public Singleton<EngineTuningGrid>
{
public:
    static constexpr int32_t kKeys = 98;
    static constexpr int32_t kVariants = 5;

    EngineTuningGrid();
    // False for a key outside 0-97 or a variant outside 0-4.
    bool Set(int32_t key, int32_t variant, float value);
    static void SetVariant(int32_t variant) { s_Variant = variant; }
    static int32_t GetVariant() { return s_Variant; }
    // The current variant's value of `key`; a key outside 0-97 or a current
    // variant outside 0-4 logs (description, variant, key) and gives 0.
    static float Get(int32_t key);

    int32_t Size() const override { return kVariants; }
    // The grid keeps its values.
    void Clear() override {}

protected:
    bool ReadRows(TableRows& rows) override;

private:
    std::array<std::array<float, kKeys>, kVariants> m_Values{};
    static inline int32_t s_Variant = 2;
};
} // namespace game
