#include "game/core/base/FrameStatsOverlay.h"

#include <cstdio>
#include <memory>

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/DeviceSettings.h"
#include "scripting-api/Core/GUI.h"
#include "scripting-api/Core/Time.h"

namespace game
{
namespace
{
constexpr int kKeyL = 108;

std::unique_ptr<std::map<std::string, float>> g_Samples;
bool g_Visible = false;
bool g_HasConfig = false;
std::string g_ConfigName, g_ConfigValue;
} // namespace

void FrameStatsOverlay::Awake()
{
    m_LastFlushTime = BrumeEngine::Time::get_timeSinceLevelLoad();
    g_Samples = std::make_unique<std::map<std::string, float>>();
    m_Averages.clear();
    BrumeEngine::Object::DontDestroyOnLoad(this);
}

void FrameStatsOverlay::Update()
{
    Step(BrumeEngine::Time::get_unscaledDeltaTime(), BrumeEngine::Time::get_unscaledTime(),
         BrumeEngine::Input::GetKeyDown(kKeyL));
}

void FrameStatsOverlay::Step(float unscaledDeltaTime, float unscaledTime, bool togglePressed)
{
    if (g_Samples == nullptr)
        return;
    if (togglePressed)
        g_Visible = !g_Visible;
    m_TotalTime += unscaledDeltaTime;
    const int32_t frames = m_FrameCount + 1;
    if (unscaledTime - m_LastFlushTime <= 1.0f)
    {
        m_FrameCount = frames;
        return;
    }
    m_FramesInWindow = frames;
    m_AverageFrameMs = m_TotalTime / static_cast<float>(frames) * 1000.0f;
    for (const auto& [name, seconds] : *g_Samples)
        m_Averages[name] = seconds / static_cast<float>(m_FramesInWindow) * 1000.0f;
    g_Samples->clear();
    m_LastFlushTime = unscaledTime;
    m_FrameCount = 0;
    m_TotalTime = 0.0f;
}

void FrameStatsOverlay::OnGUI()
{
    if (g_Samples == nullptr || !g_Visible)
        return;
    const int32_t width = BrumeEngine::Screen::get_width();
    const int32_t height = BrumeEngine::Screen::get_height();
    float step, lineHeight;
    GetLineSize(step, lineHeight);
    const float rectWidth = static_cast<float>(width - 10);
    const float rectHeight = static_cast<float>(height * 2 / 100 - 10);
    char line[256];
    float y = 0.0f;
    std::snprintf(line, sizeof line, "%.2f ms (%d frames)", static_cast<double>(m_AverageFrameMs), m_FramesInWindow);
    DrawLabel(line, 0.0f, y, rectWidth, rectHeight);
    y += step;
    std::snprintf(line, sizeof line, "%d x %d", width, height);
    DrawLabel(line, 0.0f, y, rectWidth, rectHeight);
    if (g_HasConfig)
    {
        y += step;
        std::snprintf(line, sizeof line, "%s: %s", g_ConfigName.c_str(), g_ConfigValue.c_str());
        DrawLabel(line, 0.0f, y, rectWidth, rectHeight);
    }
}

void FrameStatsOverlay::AddSample(const char* name, float seconds)
{
    if (g_Samples == nullptr)
        return;
    auto [it, added] = g_Samples->try_emplace(name != nullptr ? name : "", seconds);
    if (!added)
        it->second += seconds;
}

void FrameStatsOverlay::Show(bool visible)
{
    g_Visible = visible;
}

bool FrameStatsOverlay::IsVisible()
{
    return g_Visible;
}

void FrameStatsOverlay::DrawLabel(const char* text, float x, float y, float width, float height)
{
    sys::Ref<BrumeEngine::GUIStyle> style = sys::New<BrumeEngine::GUIStyle>();
    style->set_alignment(2);
    style->set_fontSize(BrumeEngine::Screen::get_height() / 40);
    style->get_normal()->set_textColor(BrumeEngine::Color::get_white());
    style->set_fontStyle(1);
    BrumeEngine::GUI::Label(BrumeEngine::Rect(x, y, width, height), sys::String::NewUTF8(text != nullptr ? text : ""),
                            style.Get());
}

void FrameStatsOverlay::GetLineSize(float& step, float& height)
{
    step = static_cast<float>(BrumeEngine::Screen::get_height()) / 480.0f * 15.0f;
    height = 15.0f;
}

void FrameStatsOverlay::SetConnectionConfig(const char* name, const char* value)
{
    g_HasConfig = name != nullptr;
    g_ConfigName = name != nullptr ? name : "";
    g_ConfigValue = value != nullptr ? value : "";
}

void FrameStatsOverlay::ResetShared()
{
    g_Samples.reset();
}
} // namespace game

BRUME_SCRIPT_CLASS_IMPL(game::FrameStatsOverlay, "Game.dll", "", [](sys::ClassBuilder<game::FrameStatsOverlay>& c) {
    c.Method("Awake", &game::FrameStatsOverlay::Awake)
        .Method("Update", &game::FrameStatsOverlay::Update)
        .Method("OnGUI", &game::FrameStatsOverlay::OnGUI);
})
