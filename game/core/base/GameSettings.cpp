#include "game/core/base/GameSettings.h"

#include <cmath>

#include "game/core/base/FrameStatsOverlay.h"
#include "game/core/base/GameLog.h"
#include "scripting-api/Core/Application.h"
#include "scripting-api/Core/DeviceSettings.h"
#include "scripting-api/Core/PlayerPrefs.h"
#include "scripting-api/Core/StringFormatter.h"
#include "scripting-api/UI/Canvas.h"

namespace game
{
namespace
{
const char* const kKeyNames[kSettingCount] = {
    "SignInValue",
    "MonthRow",
    "MatchOption2",
    "MatchOption3",
    "MatchOption4",
    "MatchOption5",
    "Option6",
    "GameSpeed",
    "MatchOption8",
    "Option9",
    "ListItemOption",
    "Vibration",
    "MusicVolume",
    "EffectVolume",
    "Kind4Volume",
    "Kind3Volume",
    "MasterVolume",
    "MusicOn",
    "EffectOn",
    "Kind4On",
    "Kind3On",
    "MasterOn",
    "QualityChoice",
    "ScreenValue23",
    "Option24",
    "Option25",
    "Language",
    "PushConsent",
    "Option28",
    "Option29",
    "NightPushConsent",
    "FrameRate",
    "SecondaryTextColumn",
    "Choice33",
    "Choice34",
    "Option35",
    "Option36",
    "Option37",
    "Option38",
    "Option39",
    "Option40",
    "Unused41",
    "Unused42",
    "ScreenWidth",
    "ScreenHeight",
    "CompetitionSeen",
    "Value46",
    "Value47",
    "Option48",
    "Option49",
    "Option50",
    "QualityLevel",
    "GraphicsTier",
    "ReducedResolution",
    "Value54",
    "Option55",
    "Notice56",
    "Notice57",
    "Notice58",
    "Notice59",
    "Notice60",
    "FrameStats",
    "RecordSwitch",
    "TitleStarted",
    "Text64",
    "Option65",
    "Text66",
    "Option67",
    "Option68",
    "Option69",
    "RenderScale",
    "Flag71",
};

constexpr int32_t kIntKeys[] = {0, 1, 7, 22, 23, 26, 31, 32, 33, 34, 43, 44, 46, 47, 51, 52, 54, 62};
constexpr int32_t kFloatKeys[] = {12, 13, 14, 15, 16, 70};
constexpr int32_t kOnByDefault[] = {3, 6, 8, 9, 10, 11, 17, 18, 19, 20, 21, 24, 25, 27, 29, 35, 36, 37, 38, 39, 40};

// The reload's order.
constexpr int32_t kReloadFlags[] = {2,  3,  4,  5,  6,  8,  9,  10, 35, 36, 37, 38, 39, 40, 53,
                                    61, 11, 24, 25, 27, 28, 30, 29, 17, 18, 19, 20, 21, 48, 49,
                                    50, 45, 55, 56, 57, 58, 59, 60, 63, 67, 68, 65, 69};
constexpr int32_t kReloadIntsBefore[] = {0, 1, 22, 31, 26, 32, 33, 34, 23, 46, 47};
constexpr int32_t kReloadIntsAfter[] = {54, 43, 44, 62, 7};

// Suffixes of a prefix record: the integer, then the six floats.
const char* const kPrefixSuffixes[7] = {"_i", "_x", "_y", "_z", "_a", "_b", "_c"};

struct Block
{
    int32_t ints[kSettingCount];
    uint8_t flags[kSettingCount];
    float floats[kSettingCount];
};
Block g_Block{};
int g_ReloadDepth = 0;

template <class T, size_t N>
bool Contains(const T (&keys)[N], int32_t key)
{
    for (T k : keys)
        if (k == key)
            return true;
    return false;
}

bool ValidKey(int32_t key)
{
    return key >= 0 && key < kSettingCount;
}

sys::String* EntryName(int32_t key)
{
    return sys::String::NewUTF8(GameSettings::KeyName(key));
}

void LogUnserved(const char* getter, int32_t key)
{
    GameLog::ErrorFormat("GameSettings.{0}: key {1} is not served",
                         {sys::String::NewUTF8(getter), sys::String::NewUTF8(ValidKey(key) ? kKeyNames[key] : "?")});
}

// A missing key stores the default through its setter, which reloads the
// whole block itself; the caller copies only a loaded value.
bool LoadFlag(int32_t key, bool fallback, bool& out)
{
    out = false;
    if (!BrumeEngine::PlayerPrefs::HasKey(EntryName(key)))
    {
        GameSettings::SetFlag(key, fallback);
        return false;
    }
    out = BrumeEngine::PlayerPrefs::GetInt(EntryName(key), 0) != 0;
    return true;
}

bool LoadInt(int32_t key, int32_t fallback, int32_t& out)
{
    out = 0;
    if (!BrumeEngine::PlayerPrefs::HasKey(EntryName(key)))
    {
        GameSettings::SetInt(key, fallback);
        return false;
    }
    out = BrumeEngine::PlayerPrefs::GetInt(EntryName(key), 0);
    return true;
}

bool LoadFloat(int32_t key, float fallback, float& out)
{
    out = 0.0f;
    if (!BrumeEngine::PlayerPrefs::HasKey(EntryName(key)))
    {
        GameSettings::SetFloat(key, fallback);
        return false;
    }
    out = BrumeEngine::PlayerPrefs::GetFloat(EntryName(key), 0.0f);
    return true;
}

void ReloadInt(int32_t key)
{
    int32_t value;
    if (LoadInt(key, g_Block.ints[key], value))
        g_Block.ints[key] = value;
}

sys::String* PrefixEntry(const char* prefix, int index)
{
    core::string name(prefix != nullptr ? prefix : "");
    name += kPrefixSuffixes[index];
    return sys::String::NewUTF8(name.c_str());
}
} // namespace

const char* GameSettings::KeyName(int32_t key)
{
    return ValidKey(key) && KindOf(key) != SettingKind::kUnused ? kKeyNames[key] : "";
}

SettingKind GameSettings::KindOf(int32_t key)
{
    if (!ValidKey(key) || key == 41 || key == 42)
        return SettingKind::kUnused;
    if (key == 64 || key == 66)
        return SettingKind::kText;
    if (Contains(kIntKeys, key))
        return SettingKind::kInt;
    if (Contains(kFloatKeys, key))
        return SettingKind::kFloat;
    return SettingKind::kFlag;
}

void GameSettings::ResetBlock()
{
    g_Block = Block{};
    g_ReloadDepth = 0;
}

void GameSettings::Init()
{
    for (int32_t key = 0; key < kSettingCount; ++key)
    {
        if (key == 43 || key == 44 || key == 54 || key == 65 || key == 67 || key == 68)
            continue;
        switch (KindOf(key))
        {
            case SettingKind::kInt:
                g_Block.ints[key] = 0;
                break;
            case SettingKind::kFlag:
                g_Block.flags[key] = Contains(kOnByDefault, key) ? 1 : 0;
                break;
            case SettingKind::kFloat:
                g_Block.floats[key] = 1.0f;
                break;
            default:
                break;
        }
    }
    g_Block.ints[22] = 2;
    g_Block.ints[31] = 60;
    g_Block.ints[23] = 30;
    g_Block.ints[46] = 1;
    g_Block.ints[51] = 2;
    g_Block.ints[52] = 2;

    SetInt(52, g_Block.ints[52]);
    SetFlag(61, true);
    Reload();

    const int32_t width = BrumeEngine::Screen::get_width();
    const int32_t height = BrumeEngine::Screen::get_height();
    SetInt(43, width);
    SetInt(44, height);

    // Without a display the height is 0: keep the native size rather than
    // divide by it.
    if (g_Block.flags[53] != 0 && height > 0)
    {
        const float scale = 720.0f / static_cast<float>(height);
        const int32_t reducedWidth = static_cast<int32_t>(int64_t(width) * 720 / height);
        if (scale != 1.0f)
            SetFloat(70, scale);
        BrumeEngine::Screen::SetResolution(reducedWidth, 720, true);
    }
    else
    {
        BrumeEngine::Screen::SetResolution(g_Block.ints[43], g_Block.ints[44], true);
    }
    BrumeEngine::Canvas::SendWillRenderCanvases();
}

void GameSettings::Reload()
{
    ++g_ReloadDepth;
    struct Leave
    {
        ~Leave()
        {
            // The device store saves itself soon after a change: here, once
            // per outermost reload.
            if (--g_ReloadDepth == 0)
                BrumeEngine::PlayerPrefs::Save();
        }
    } leave;

    for (int32_t key : kReloadFlags)
    {
        bool value;
        const bool fallback = key == 3 ? true : g_Block.flags[key] != 0;
        if (LoadFlag(key, fallback, value))
            g_Block.flags[key] = value ? 1 : 0;
    }
    for (int32_t key : kReloadIntsBefore)
        ReloadInt(key);
    {
        int32_t value;
        if (LoadInt(51, g_Block.ints[51], value))
        {
            g_Block.ints[51] = value;
            BrumeEngine::QualitySettings::SetQualityLevel(value, true);
        }
        if (LoadInt(52, g_Block.ints[52], value))
        {
            g_Block.ints[52] = value;
            BrumeEngine::Graphics::set_activeTier(value);
        }
    }
    for (int32_t key : kReloadIntsAfter)
        ReloadInt(key);
    for (int32_t key : kFloatKeys)
    {
        float value;
        if (LoadFloat(key, g_Block.floats[key], value))
            g_Block.floats[key] = value;
    }
    BrumeEngine::Application::set_targetFrameRate(g_Block.ints[31]);
    BrumeEngine::Screen::set_sleepTimeout(-1);
    FrameStatsOverlay::Show(g_Block.flags[61] != 0);
}

void GameSettings::SetInt(int32_t key, int32_t value)
{
    BrumeEngine::PlayerPrefs::SetInt(EntryName(key), value);
    Reload();
}

void GameSettings::SetFlag(int32_t key, bool value)
{
    SetInt(key, value ? 1 : 0);
}

void GameSettings::SetFloat(int32_t key, float value)
{
    BrumeEngine::PlayerPrefs::SetFloat(EntryName(key), value);
    Reload();
}

void GameSettings::SetString(int32_t key, const char* value)
{
    BrumeEngine::PlayerPrefs::SetString(EntryName(key), value != nullptr ? sys::String::NewUTF8(value) : nullptr);
    Reload();
}

int32_t GameSettings::GetValue(int32_t key)
{
    if (KindOf(key) != SettingKind::kInt)
    {
        LogUnserved("GetValue", key);
        return -1;
    }
    return g_Block.ints[key];
}

bool GameSettings::GetFlag(int32_t key)
{
    if (KindOf(key) != SettingKind::kFlag || key == 71)
    {
        LogUnserved("GetFlag", key);
        return false;
    }
    return g_Block.flags[key] != 0;
}

float GameSettings::GetFloat(int32_t key)
{
    if (KindOf(key) != SettingKind::kFloat)
    {
        LogUnserved("GetFloat", key);
        return -1.0f;
    }
    return g_Block.floats[key];
}

int32_t GameSettings::GetChoice(int32_t key)
{
    if (key != 22 && key != 33 && key != 34)
    {
        LogUnserved("GetChoice", key);
        return 0;
    }
    return GetValue(key);
}

bool GameSettings::TryGetInt(int32_t key, int32_t& value)
{
    value = 0;
    if (!BrumeEngine::PlayerPrefs::HasKey(EntryName(key)))
        return false;
    value = BrumeEngine::PlayerPrefs::GetInt(EntryName(key), 0);
    return true;
}

bool GameSettings::TryGetFlag(int32_t key, bool& value)
{
    int32_t stored;
    const bool found = TryGetInt(key, stored);
    value = found && stored != 0;
    return found;
}

bool GameSettings::TryGetFloat(int32_t key, float& value)
{
    value = 0.0f;
    if (!BrumeEngine::PlayerPrefs::HasKey(EntryName(key)))
        return false;
    value = BrumeEngine::PlayerPrefs::GetFloat(EntryName(key), 0.0f);
    return true;
}

bool GameSettings::TryGetString(int32_t key, core::string& value, bool& isNull)
{
    value.clear();
    isNull = true;
    if (!BrumeEngine::PlayerPrefs::HasKey(EntryName(key)))
        return false;
    sys::String* stored = BrumeEngine::PlayerPrefs::GetString(EntryName(key));
    isNull = stored == nullptr;
    if (stored != nullptr)
    {
        const std::string text = BrumeEngine::ToUTF8(stored);
        value.assign(text.c_str(), text.size());
    }
    return true;
}

bool GameSettings::IsChannelOn(int32_t key)
{
    if (key < 17 || key > 20)
        return false;
    return g_Block.flags[key] != 0 && g_Block.flags[21] != 0;
}

float GameSettings::MasterVolumeFactor()
{
    return g_Block.floats[16] * 0.01f;
}

void GameSettings::Vibrate()
{
    if (g_Block.flags[11] != 0)
        BrumeEngine::Handheld::Vibrate();
}

int32_t GameSettings::GetBlockInt(int32_t key)
{
    return ValidKey(key) ? g_Block.ints[key] : 0;
}
void GameSettings::SetBlockInt(int32_t key, int32_t value)
{
    if (ValidKey(key))
        g_Block.ints[key] = value;
}
bool GameSettings::GetBlockFlag(int32_t key)
{
    return ValidKey(key) && g_Block.flags[key] != 0;
}
void GameSettings::SetBlockFlag(int32_t key, bool value)
{
    if (ValidKey(key))
        g_Block.flags[key] = value ? 1 : 0;
}
float GameSettings::GetBlockFloat(int32_t key)
{
    return ValidKey(key) ? g_Block.floats[key] : 0.0f;
}
void GameSettings::SetBlockFloat(int32_t key, float value)
{
    if (ValidKey(key))
        g_Block.floats[key] = value;
}

void GameSettings::SavePrefixRecord(const char* prefix, int32_t value, const float floats[6])
{
    BrumeEngine::PlayerPrefs::SetInt(PrefixEntry(prefix, 0), value);
    for (int i = 0; i < 6; ++i)
        BrumeEngine::PlayerPrefs::SetFloat(PrefixEntry(prefix, i + 1), floats[i]);
    BrumeEngine::PlayerPrefs::Save();
}

int32_t GameSettings::LoadPrefixRecordInt(const char* prefix)
{
    return BrumeEngine::PlayerPrefs::GetInt(PrefixEntry(prefix, 0), 0);
}

bool GameSettings::LoadPrefixRecord(const char* prefix, Vector3Out& vector, float& a, float& b, float& c)
{
    if (!BrumeEngine::PlayerPrefs::HasKey(PrefixEntry(prefix, 1)))
        return false;
    float values[6];
    for (int i = 0; i < 6; ++i)
        values[i] = BrumeEngine::PlayerPrefs::GetFloat(PrefixEntry(prefix, i + 1), 0.0f);
    vector = Vector3Out{values[0], values[1], values[2]};
    a = values[3];
    b = values[4];
    c = values[5];
    return true;
}
} // namespace game
