#pragma once
// The ability block of one player card: the parts that add up to the card's
// abilities (the template's base values, training and item parts 0-4, the
// match part), each a StatBlock kept under a key, two masks of which parts
// count for what, and the pitching and batting grades, recomputed lazily
// after a change. A part's ability value i is its grade i, its bonus value i
// its ability i, its skill level and values its slots'.
#include <cstdint>
#include <memory>

#include "Runtime/Containers/hash_map.h"
#include "game/data/BitFlags.h"
#include "game/data/StatBlock.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class PlayerAbilities : public sys::Object
{
public:
    using PartMap = core::hash_map<int32_t, sys::Ref<StatBlock>>;
    // The lowest value any sum reports (the first float of entry 1 of the
    // shared value list, truncated); 0 until the owner of that list sets it.
    using FloorSource = int32_t (*)();

    static constexpr int32_t BasePartKey = 30;
    static constexpr int32_t MatchPartKey = 31;

    explicit PlayerAbilities(int32_t templateId);

    static void set_FloorSource(FloorSource source) { s_FloorSource = source; }
    static int32_t GetFloor() { return s_FloorSource != nullptr ? s_FloorSource() : 0; }

    // Null when absent.
    StatBlock* GetPart(int32_t key) const;
    // Adds the part unless the key has one (the first stays); the key joins
    // the ability mask always, the grade mask when countForGrades; dirty.
    void SetPart(int32_t key, StatBlock* part, bool countForGrades);
    void RemoveFromGrades(int32_t key);
    void MarkChanged() { Dirty = true; }

    // Over the parts whose key is in mask: the sum (saturating) of the
    // part's value, never below the floor.
    int32_t Sum(int32_t index, const BitFlags& mask) const;
    int32_t SumBonus(int32_t index, const BitFlags& mask) const;
    int32_t SumSkillLevel(int32_t slot, const BitFlags& mask) const;
    int32_t SumSkillValue(int32_t slot, int32_t n, const BitFlags& mask) const;

    // Pitching over abilities 6-9, batting over 0-3: the sums of the floored
    // sums and their rounded means (halves away from zero), floored.
    void ComputeGrades(const BitFlags& mask);
    int32_t GetPitchingSum(const BitFlags& mask);
    int32_t GetBattingSum(const BitFlags& mask);
    int32_t GetPitchingGrade(const BitFlags& mask);
    int32_t GetBattingGrade(const BitFlags& mask);

    // Same template, copies of every part (without change notice), both
    // masks; dirty.
    sys::Ref<PlayerAbilities> Clone() const;
    // A copy of every part under its key into `map` (made when null), and
    // the grade mask.
    void ExportParts(std::unique_ptr<PartMap>& map, BitFlags& gradeMask) const;
    void Clear();
    // Clears and drops the map; a later SetPart starts a new one.
    void Release();

    const PartMap* get_Parts() const { return Parts.get(); }

    int32_t TemplateId = 0;
    bool Dirty = true;
    int32_t PitchingSum = 0;
    int32_t PitchingGrade = 0;
    int32_t BattingSum = 0;
    int32_t BattingGrade = 0;
    BitFlags GradeMask;
    BitFlags AbilityMask;

private:
    template <class Value>
    int32_t FlooredSum(const BitFlags& mask, Value value) const;
    static sys::Ref<StatBlock> CopyOf(const StatBlock& part);

    std::unique_ptr<PartMap> Parts;
    static inline FloorSource s_FloorSource = nullptr;
};
} // namespace game
