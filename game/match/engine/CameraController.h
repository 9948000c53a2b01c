#pragma once
// The in-match camera as the engine drives it, until the camera controller
// lands: shots and views are recorded, nothing is shown. The presentation
// flag is off (headless).
#include <cstdint>
#include <vector>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class CameraController : public sys::Object
{
public:
    void PlayShot(int32_t code, int32_t variant, const void* target)
    {
        (void)variant;
        (void)target;
        Shots.push_back(code);
    }
    void SetTarget(const void* target) { Target = target; }
    void LookAt(const void* target) { Target = target; }
    void ResetPitcherShotIndex() { PitcherShotIndex = 25; }
    bool get_PresentationOn() const { return PresentationOn; }
    void ShowBatter(bool handSide) { Shots.push_back(handSide ? 2 : 1); }
    void ShowPitcher(bool handSide, int32_t opening, int32_t step)
    {
        (void)handSide;
        (void)opening;
        Shots.push_back(step);
    }
    void StartLongBall() { Shots.push_back(-1); }
    // Free views 104-114, back to 104 after 114.
    void NextFreeView() { FreeView = FreeView >= 114 || FreeView < 104 ? 104 : FreeView + 1; }
    void NextBatterView(bool) { ++BatterViews; }
    // Pitcher shots 25-28.
    void NextPitcherView(bool) { PitcherShotIndex = PitcherShotIndex >= 28 || PitcherShotIndex < 25 ? 25 : PitcherShotIndex + 1; }

    // The match steps the camera every frame (with its flow support object)
    // and every fixed step, and resets it when the match is released.
    void Step(const void* flowSupport)
    {
        (void)flowSupport;
        ++Steps;
    }
    void FixedStep() { ++FixedSteps; }
    void Reset()
    {
        Target = nullptr;
        ++Resets;
    }

    std::vector<int32_t> Shots;
    int32_t Steps = 0;
    int32_t FixedSteps = 0;
    int32_t Resets = 0;
    const void* Target = nullptr;
    int32_t PitcherShotIndex = 25;
    int32_t FreeView = 104;
    int32_t BatterViews = 0;
    bool PresentationOn = false;
};
} // namespace game
