#pragma once
// The in-match ability block of one match player: the card's abilities with
// the condition modifier and the match's adjustments, clamped to the
// palette's range; the eight pitch slots taken from the card's skill slots;
// the weighted draws of the pitch and of the target cell; and the values
// pushed into the actor's animator parameters. Values are computed on every
// call (no cache).
#include <cstdint>

#include "game/presentation/PlayerActor.h"
#include "platform/scripting-runtime/ScriptObject.h"
#include "scripting-api/Core/Vectors.h"

namespace game
{
class AnimatorParams;
class MatchPlayer;
struct PitchStyleRow;

class PitchSlot : public sys::Object
{
public:
    int32_t Code = 0; // 0 or less: empty
    int32_t Values[2] = {0, 0};
};

class MatchPlayerAbilities : public sys::Object
{
public:
    static constexpr int32_t kSlotCount = 8;
    static constexpr int32_t kNoSlot = 8;

    explicit MatchPlayerAbilities(MatchPlayer* owner);

    // The owner, its card and the card's template must exist.
    void Bind(MatchPlayer* owner);
    AnimatorParams* get_Params() const { return Params.Get(); }
    void set_Params(AnimatorParams* params) { Params = params; }
    float GetParam(int32_t index) const;

    float GetSkillValue(int32_t index) const;
    float GetSkillPairAverage(int32_t pair) const;
    float GetConditionModifier(int32_t index) const;
    float GetMatchAdjustment(int32_t index) const;
    int32_t GetCondition() const;

    int32_t GetCodeAt(int32_t index) const;
    PitchSlot* GetSlotAt(int32_t index) const;
    int32_t IndexOfPitch(int32_t code) const;
    int32_t FirstFilledIndex() const;
    int32_t FirstFilledCode() const;
    // Logs and gives null for an unknown code.
    PitchSlot* GetPitchSlot(int32_t code) const;
    float GetPitchValue(int32_t code, int32_t which) const;
    // By the style row's pitch weights over the filled slots; the first
    // filled code when every weight is 0.
    int32_t PickPitchCode() const;
    int32_t PickPitchIndex() const { return IndexOfPitch(PickPitchCode()); }
    // By the style row's cell weights; the centre cell 4 when all are 0.
    int32_t PickCell() const;
    BrumeEngine::Vector2 RandomPointInCell(bool centreOnly) const;
    void Refresh();

    MatchPlayer* Owner = nullptr; // borrowed: the player owns this block
    sys::Ref<PitchSlot> Slots[kSlotCount];
    const PitchStyleRow* StyleRow = nullptr;
    sys::Ref<AnimatorParams> Params;

private:
    const PitchStyleRow& Style() const;
};
} // namespace game
