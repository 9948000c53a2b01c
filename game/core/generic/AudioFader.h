#pragma once
// Gradual volume changes of audio sources: each fade moves one source's
// volume toward its target at a constant rate per second, one step a frame,
// and ends exactly on the target. One fade per source: a new fade of a
// source replaces the old one. A falling fade that passes below 0 stops the
// source.
#include <vector>

#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Audio/AudioSource.h"
#include "scripting-api/Core/MonoBehaviour.h"

namespace game
{
class VolumeFade
{
public:
    VolumeFade(BrumeEngine::AudioSource* source, float target, float rate);
    // One step of `dt` seconds; true when the fade has ended.
    bool Step(float dt);

    BrumeEngine::AudioSource* get_source() const { return m_Source.Get(); }
    void set_source(BrumeEngine::AudioSource* source);
    float get_target() const { return m_Target; }
    void set_target(float target) { m_Target = target; }
    float get_rate() const { return m_Rate; }
    void set_rate(float rate) { m_Rate = rate; }

private:
    sys::Ref<BrumeEngine::AudioSource> m_Source;
    float m_Target;
    // Volume units per second: negative falls, positive rises.
    float m_Rate;
};

class AudioFader : public BrumeEngine::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(AudioFader, BrumeEngine::MonoBehaviour)
public:
    // False for a missing or silent source, or one already at the target. A
    // speed of 0 or less sets the target at once and gives false (a running
    // fade of the source is left as it is).
    static bool CanFade(BrumeEngine::AudioSource* source, float target, float speed);
    // Refused when the volume is above the target.
    bool FadeIn(BrumeEngine::AudioSource* source, float target, float speed);
    // Refused when the volume is below the target.
    bool FadeOut(BrumeEngine::AudioSource* source, float target, float speed);
    bool FadeTo(BrumeEngine::AudioSource* source, float target, float speed);
    bool IsFading(BrumeEngine::AudioSource* source) const;
    bool RemoveFade(BrumeEngine::AudioSource* source);
    // Volumes stay where they are.
    void Clear();
    // The frame update: Step with Time.deltaTime.
    void Update();
    void Step(float dt);

    size_t get_FadeCount() const { return m_ActiveFades.size(); }

private:
    bool Start(BrumeEngine::AudioSource* source, float target, float rate);

    std::vector<VolumeFade> m_ActiveFades;
    std::vector<size_t> m_FinishedFades;
};
} // namespace game
