#pragma once
// A developer overlay kept across scene loads: the average frame time over
// windows of about a second, the screen resolution and the active connection
// configuration, drawn in the top right corner while visible. L toggles it.
#include <cstdint>
#include <map>
#include <string>

#include "scripting-api/Core/MonoBehaviour.h"

namespace game
{
class FrameStatsOverlay : public BrumeEngine::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(FrameStatsOverlay, BrumeEngine::MonoBehaviour)
public:
    void Awake();
    void Update();
    void OnGUI();
    // One frame of measuring with the given unscaled times; Update reads
    // them from Time and the L key from Input.
    void Step(float unscaledDeltaTime, float unscaledTime, bool togglePressed);

    static void AddSample(const char* name, float seconds);
    static void Show(bool visible);
    static bool IsVisible();
    static void DrawLabel(const char* text, float x, float y, float width, float height);
    // (Screen.height / 480 * 15, 15).
    static void GetLineSize(float& step, float& height);
    // The connection configuration's name and its matching value; the third
    // line is drawn only while one is set (null clears it).
    static void SetConnectionConfig(const char* name, const char* value);
    // Forgets the shared samples (no overlay has woken).
    static void ResetShared();

    int32_t get_FramesInWindow() const { return m_FramesInWindow; }
    float get_AverageFrameMs() const { return m_AverageFrameMs; }
    const std::map<std::string, float>& get_Averages() const { return m_Averages; }
    void set_LastFlushTime(float time) { m_LastFlushTime = time; }

private:
    float m_LastFlushTime = 0.0f;
    int32_t m_FrameCount = 0;
    float m_TotalTime = 0.0f;
    int32_t m_FramesInWindow = 0;
    float m_AverageFrameMs = 0.0f;
    std::map<std::string, float> m_Averages;
};
} // namespace game
