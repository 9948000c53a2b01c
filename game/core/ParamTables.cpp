#include "game/core/ParamTables.h"

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
MatchParamTable::MatchParamTable()
    : FixedArrayTable("param_match", "MatchParamTable ({0} values)", true, kParamArrayOverflowFormat, kParamListMissFormat)
{
}
CurveParamTable::CurveParamTable()
    : FixedArrayTable("param_curve", "CurveParamTable ({0} values)", true, kParamArrayOverflowFormat, kParamListMissFormat)
{
}
ModeParamTable::ModeParamTable()
    : FixedArrayTable("param_mode", "ModeParamTable ({0} values)", true, kParamArrayOverflowFormat, kParamListMissFormat)
{
}

PlayParamList::PlayParamList() : ValueListTable("param_play", "PlayParamList ({0} values)", kCount, kParamListMissFormat) {}
FieldParamList::FieldParamList() : ValueListTable("param_field", "FieldParamList ({0} values)", kCount, kParamListMissFormat) {}
EffectParamList::EffectParamList() : ValueListTable("param_effect", "EffectParamList ({0} values)", kCount, kParamListMissFormat) {}
ActorParamList::ActorParamList() : ValueListTable("param_actor", "ActorParamList ({0} values)", kCount, kParamListMissFormat) {}
ParamListA::ParamListA() : ValueListTable("param_list_a", "ParamListA ({0} values)", kCount, kParamListMissFormat) {}
ParamListB::ParamListB() : ValueListTable("param_list_b", "ParamListB ({0} values)", kCount, kParamListMissFormat) {}
ParamListC::ParamListC() : ValueListTable("param_list_c", "ParamListC ({0} values)", kCount, kParamListMissFormat) {}
ParamListD::ParamListD() : ValueListTable("param_list_d", "ParamListD ({0} values)", kCount, kParamListMissFormat) {}
// The one list with an error text of its own.
ParamListE::ParamListE() : ValueListTable("param_list_e", "ParamListE ({0} values)", kCount, "{0}: key {1} is past the list.") {}

EngineTuningGrid::EngineTuningGrid() : MasterTable("tuning_grid", "EngineTuningGrid ({0} variants)") {}

bool EngineTuningGrid::Set(int32_t key, int32_t variant, float value)
{
    if (key < 0 || key >= kKeys || variant < 0 || variant >= kVariants)
        return false;
    m_Values[static_cast<size_t>(variant)][static_cast<size_t>(key)] = value;
    return true;
}

float EngineTuningGrid::Get(int32_t key)
{
    EngineTuningGrid* grid = get_Instance();
    if (key < 0 || key >= kKeys || s_Variant < 0 || s_Variant >= kVariants)
    {
        grid->LogError("{0}: no value for key {2} in variant {1}.", {sys::Box<int32_t>(s_Variant), sys::Box<int32_t>(key)});
        return 0.0f;
    }
    return grid->m_Values[static_cast<size_t>(s_Variant)][static_cast<size_t>(key)];
}

bool EngineTuningGrid::ReadRows(TableRows& rows)
{
    for (int32_t key = 0; rows.Next(); ++key)
    {
        const TableRow row = rows.Row();
        for (int32_t variant = 0; variant < kVariants; ++variant)
            if (!Set(key, variant, row.Float(static_cast<size_t>(variant))))
                LogError("{0}: no key {1} to set.", {sys::Box<int32_t>(key)});
    }
    return true;
}
} // namespace game
