#include "game/core/generic/AudioFader.h"

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Audio/AudioSource.h"
#include "scripting-api/Core/Time.h"

namespace game
{
using BrumeEngine::AudioSource;

VolumeFade::VolumeFade(AudioSource* source, float target, float rate) : m_Source(source), m_Target(target), m_Rate(rate)
{
}

void VolumeFade::set_source(AudioSource* source)
{
    m_Source = source;
}

bool VolumeFade::Step(float dt)
{
    AudioSource* source = m_Source.Get();
    if (m_Rate == 0.0f || source == nullptr)
        return false;
    const float v = source->get_volume() + m_Rate * dt;
    if (m_Rate < 0.0f)
    {
        if (v < m_Target)
        {
            if (v < 0.0f)
                source->Stop();
            source->set_volume(m_Target);
            return true;
        }
    }
    else if (v > m_Target)
    {
        source->set_volume(m_Target);
        return true;
    }
    source->set_volume(v);
    return false;
}

bool AudioFader::CanFade(AudioSource* source, float target, float speed)
{
    if (!BrumeEngine::Object::IsAlive(source) || !source->get_isPlaying())
        return false;
    if (source->get_volume() == target)
        return false;
    if (!(speed > 0.0f))
    {
        source->set_volume(target);
        return false;
    }
    return true;
}

bool AudioFader::Start(AudioSource* source, float target, float rate)
{
    RemoveFade(source);
    m_ActiveFades.emplace_back(source, target, rate);
    return true;
}

bool AudioFader::FadeIn(AudioSource* source, float target, float speed)
{
    if (!CanFade(source, target, speed) || source->get_volume() > target)
        return false;
    return Start(source, target, speed);
}

bool AudioFader::FadeOut(AudioSource* source, float target, float speed)
{
    if (!CanFade(source, target, speed) || source->get_volume() < target)
        return false;
    return Start(source, target, -speed);
}

bool AudioFader::FadeTo(AudioSource* source, float target, float speed)
{
    if (!CanFade(source, target, speed))
        return false;
    return Start(source, target, source->get_volume() > target ? -speed : speed);
}

bool AudioFader::IsFading(AudioSource* source) const
{
    for (const VolumeFade& fade : m_ActiveFades)
        if (fade.get_source() == source)
            return true;
    return false;
}

bool AudioFader::RemoveFade(AudioSource* source)
{
    for (size_t i = 0; i < m_ActiveFades.size(); ++i)
        if (m_ActiveFades[i].get_source() == source)
        {
            m_ActiveFades.erase(m_ActiveFades.begin() + std::ptrdiff_t(i));
            return true;
        }
    return false;
}

void AudioFader::Clear()
{
    m_ActiveFades.clear();
    m_FinishedFades.clear();
}

void AudioFader::Update()
{
    Step(BrumeEngine::Time::get_deltaTime());
}

void AudioFader::Step(float dt)
{
    if (m_ActiveFades.empty())
        return;
    for (size_t i = 0; i < m_ActiveFades.size(); ++i)
        if (m_ActiveFades[i].Step(dt))
            m_FinishedFades.push_back(i);
    if (m_FinishedFades.empty())
        return;
    // Indices ascend: erase from the back so the earlier ones stay valid.
    for (size_t k = m_FinishedFades.size(); k-- > 0;)
        m_ActiveFades.erase(m_ActiveFades.begin() + std::ptrdiff_t(m_FinishedFades[k]));
    m_FinishedFades.clear();
}
} // namespace game

BRUME_SCRIPT_CLASS_IMPL(game::AudioFader, "Game.dll", "", [](sys::ClassBuilder<game::AudioFader>& c) {
    c.Method("Update", &game::AudioFader::Update);
})
