#include "game/core/MasterData.h"

#include "game/core/MatchRuleTables.h"
#include "game/core/ParamTables.h"
#include "game/core/base/GameLog.h"
#include "game/data/BallTables.h"
#include "game/data/CardTables.h"
#include "game/data/MasterTableKinds.h"
#include "game/data/MasterTableRegistry.h"
#include "game/data/MatchCurveTables.h"
#include "game/data/ModeTables.h"
#include "game/data/SkillDiffTables.h"
#include "game/data/SoundTables.h"
#include "game/data/TeamTables.h"
#include "game/data/UiResourceTable.h"
#include "game/data/UnitSlotTable.h"
#include "game/data/templates/TemplateTables.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
namespace
{
template <class... Tables>
void RegisterTables()
{
    MasterTableRegistry* registry = MasterTableRegistry::get_Instance();
    (registry->Register(Tables::get_Instance()), ...);
}
} // namespace

// Group A: the widely read tables, among them the player templates, the card
// tables and the match engine's rule, parameter, tuning and skill tables.
void MasterTableSetup::RegisterGroupA()
{
    RegisterTables<UnitTable, TemplateValueTable, TemplateRateTableA, TemplateRateTableB, TemplateAbilityTable, UnitSlotTable,
                   UnitDetailTable>();
    RegisterTables<SkillSlotTable, TemplateNumberTable, TemplateTextTable, LinkPairTable, LinkAssetTable>();
    RegisterTables<PinchHitterRuleTable, DefensiveSubRuleTable, ReliefPitcherRuleTable, PinchRunnerRuleTable, SituationRuleTable,
                   SituationChanceTable, MatchParamTable, CurveParamTable, PlayParamList, FieldParamList, EffectParamList,
                   ActorParamList, ParamListA, ParamListB, ParamListC, ParamListD, ParamListE, ModeParamTable, EngineTuningGrid,
                   SkillDiffCurve, SkillDiffParams, PitchingCurve, BattingCurve, HittingTuning>();
}

// Group B: the clubs, then the season teams (which link their club rows) and
// their match settings.
void MasterTableSetup::RegisterGroupB()
{
    RegisterTables<NameTable, NameRefTable, TeamSettingsTable>();
}

// Group C: the items and the texts.
void MasterTableSetup::RegisterGroupC()
{
    RegisterTables<MainTextTable, AuxTextTable>();
}

// Group D: the ball's tuning values, the match constants and the pitch
// trajectory files.
void MasterTableSetup::RegisterGroupD()
{
    RegisterTables<BallTuningTable, MatchConstants, BallTrajectoryTable>();
}
// Group E: the sound player's override rows, the channel volume factors and
// the UI resources.
void MasterTableSetup::RegisterGroupE()
{
    RegisterTables<SoundTableOverride, SoundVolumeTable, UiResourceTable>();
}
// Group F: the league and stage-mode tables, in their fixed order (the
// stage and point tables join between them when they are built).
void MasterTableSetup::RegisterGroupF()
{
    RegisterTables<TripleValueTable, DualListTable, PairKeyRewardTable, TripleKeyItemTable, PairKeyItemTable, PairKeyItemTableB,
                   ValueRowTable, SortedQuadTable, PairValueTable>();
}
void MasterTableSetup::RegisterGroupG() {}
void MasterTableSetup::RegisterGroupH() {}
void MasterTableSetup::RegisterGroupI() {}
void MasterTableSetup::RegisterGroupJ() {}
void MasterTableSetup::RegisterGroupK() {}
void MasterTableSetup::RegisterGroupL() {}

bool MasterData::HasTables() const
{
    return MasterTableRegistry::get_Instance()->HasTables();
}

bool MasterData::LoadTables()
{
    if (HasTables())
        return false;
    for (void (*group)() : {MasterTableSetup::RegisterGroupA, MasterTableSetup::RegisterGroupB, MasterTableSetup::RegisterGroupC,
                            MasterTableSetup::RegisterGroupD, MasterTableSetup::RegisterGroupE, MasterTableSetup::RegisterGroupF,
                            MasterTableSetup::RegisterGroupG, MasterTableSetup::RegisterGroupH, MasterTableSetup::RegisterGroupI,
                            MasterTableSetup::RegisterGroupJ, MasterTableSetup::RegisterGroupK, MasterTableSetup::RegisterGroupL})
        group();
    MasterTableRegistry::get_Instance()->LoadAll();
    return true;
}

void MasterData::UnloadTables()
{
    MasterTableRegistry::get_Instance()->ClearAll();
}

bool MasterData::LoadExtraTexts()
{
    m_ExtraTexts.Clear();
    if (!m_ExtraTexts.Load(MasterTable::kFolder, kExtraTextFile))
    {
        GameLog::Error("The extra text table could not be loaded.");
        return false;
    }
    GameLog::InfoFormat("Loaded the extra texts: {0}", {sys::String::NewUTF8(m_ExtraTexts.GetSummary().c_str())});
    return true;
}

core::string MasterData::LookupText(int32_t textId, int32_t column) const
{
    core::string text = MainTextTable::GetText(textId, column);
    if (!text.empty())
        return text;
    text = m_ExtraTexts.GetText(textId, column);
    if (!text.empty())
        return text;
    return FallbackTextTable::Get(textId);
}

core::string MasterData::LookupSecondaryText(int32_t textId, int32_t column) const
{
    return AuxTextTable::GetText(textId, column);
}
} // namespace game
