#pragma once
// The least the match players need of the actor-side objects made for them:
// the actor binding (its init values and steps are kept as given), the
// pitch helper (the skill slot of the current pitch kind) and the holder of
// the in-match ability adjustments.
#include <cstdint>
#include <vector>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class PlayerActor;

class ActorBinding : public sys::Object
{
public:
    void Init(PlayerActor* model, int32_t groupId, int32_t templateId, int32_t side, bool secondSide, bool handFlag,
              int32_t role, int32_t arg)
    {
        Model = model;
        GroupId = groupId;
        TemplateId = templateId;
        Side = side;
        SecondSide = secondSide;
        HandFlag = handFlag;
        Role = role;
        Arg = arg;
        ++InitCount;
    }
    void Step() { ++StepCount; }
    void ReleaseBinding() { Released = true; }

    PlayerActor* Model = nullptr; // borrowed
    int32_t GroupId = 0, TemplateId = 0, Side = 0, Role = 0, Arg = 0;
    bool SecondSide = false, HandFlag = false, Released = false;
    int32_t InitCount = 0, StepCount = 0;
};

class PitchHelper : public sys::Object
{
public:
    void SetSkillSlot(int32_t slot) { SkillSlot = slot; }
    int32_t SkillSlot = 8;
};

class AdjustmentsHolder : public sys::Object
{
public:
    void Refresh() {}
    // Element i of the adjustment list; 0 past it.
    int32_t Get(int32_t index) const
    {
        return index >= 0 && index < static_cast<int32_t>(Values.size()) ? Values[static_cast<size_t>(index)] : 0;
    }
    int32_t get_Value() const { return Value; }

    std::vector<int32_t> Values;
    int32_t Value = 0;
};
} // namespace game
