#pragma once
// The game's settings: one preference per key, mirrored in a cached block
// that the game reads without touching the store. Every setter stores the
// preference and reloads the whole block; the store is saved once the
// outermost reload returns, so a changed setting survives a crash. Main
// thread only.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"

namespace game
{
// Keys 0-71 by number; 41 and 42 are unused.
enum SettingKey : int32_t
{
    kSettingSignInValue = 0,
    kSettingMonthRow = 1,
    kSettingMatchOption2 = 2,
    kSettingMatchOption3 = 3,
    kSettingMatchOption4 = 4,
    kSettingMatchOption5 = 5,
    kSettingOption6 = 6,
    kSettingGameSpeed = 7,
    kSettingMatchOption8 = 8,
    kSettingOption9 = 9,
    kSettingListItemOption = 10,
    kSettingVibration = 11,
    kSettingMusicVolume = 12,
    kSettingEffectVolume = 13,
    kSettingKind4Volume = 14,
    kSettingKind3Volume = 15,
    kSettingMasterVolume = 16,
    kSettingMusicOn = 17,
    kSettingEffectOn = 18,
    kSettingKind4On = 19,
    kSettingKind3On = 20,
    kSettingMasterOn = 21,
    kSettingQualityChoice = 22,
    kSettingScreenValue23 = 23,
    kSettingOption24 = 24,
    kSettingOption25 = 25,
    kSettingLanguage = 26,
    kSettingPushConsent = 27,
    kSettingOption28 = 28,
    kSettingOption29 = 29,
    kSettingNightPushConsent = 30,
    kSettingFrameRate = 31,
    kSettingSecondaryTextColumn = 32,
    kSettingChoice33 = 33,
    kSettingChoice34 = 34,
    kSettingOption35 = 35,
    kSettingOption36 = 36,
    kSettingOption37 = 37,
    kSettingOption38 = 38,
    kSettingOption39 = 39,
    kSettingOption40 = 40,
    kSettingUnused41 = 41,
    kSettingUnused42 = 42,
    kSettingScreenWidth = 43,
    kSettingScreenHeight = 44,
    kSettingCompetitionSeen = 45,
    kSettingValue46 = 46,
    kSettingValue47 = 47,
    kSettingOption48 = 48,
    kSettingOption49 = 49,
    kSettingOption50 = 50,
    kSettingQualityLevel = 51,
    kSettingGraphicsTier = 52,
    kSettingReducedResolution = 53,
    kSettingValue54 = 54,
    kSettingOption55 = 55,
    kSettingNotice56 = 56,
    kSettingNotice57 = 57,
    kSettingNotice58 = 58,
    kSettingNotice59 = 59,
    kSettingNotice60 = 60,
    kSettingFrameStats = 61,
    kSettingRecordSwitch = 62,
    kSettingTitleStarted = 63,
    kSettingText64 = 64,
    kSettingOption65 = 65,
    kSettingText66 = 66,
    kSettingOption67 = 67,
    kSettingOption68 = 68,
    kSettingOption69 = 69,
    kSettingRenderScale = 70,
    kSettingFlag71 = 71,
    kSettingCount = 72,
};

enum class SettingKind : uint8_t
{
    kUnused,
    kInt,
    kFlag,
    kFloat,
    kText,
};

struct Vector3Out
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// The cached keys with block accessors of their own: (name, key). Keys 22
// (none), 48-51 (setter only) and 13's second getter are listed apart.
#define GAME_SETTING_INT_FIELDS(X)                                                                                     \
    X(SignInValue, 0) X(MonthRow, 1) X(GameSpeed, 7) X(ScreenValue23, 23) X(Language, 26) X(FrameRate, 31)             \
    X(SecondaryTextColumn, 32) X(Choice33, 33) X(Choice34, 34) X(ScreenWidth, 43) X(ScreenHeight, 44) X(Value46, 46)   \
    X(Value47, 47) X(GraphicsTier, 52) X(Value54, 54) X(RecordSwitch, 62)
#define GAME_SETTING_FLAG_FIELDS(X)                                                                                    \
    X(MatchOption2, 2) X(MatchOption3, 3) X(MatchOption4, 4) X(MatchOption5, 5) X(Option6, 6) X(MatchOption8, 8)      \
    X(Option9, 9) X(ListItemOption, 10) X(Vibration, 11) X(MusicOn, 17) X(EffectOn, 18) X(Kind4On, 19) X(Kind3On, 20)  \
    X(MasterOn, 21) X(Option24, 24) X(Option25, 25) X(PushConsent, 27) X(Option28, 28) X(Option29, 29)                \
    X(NightPushConsent, 30) X(Option35, 35) X(Option36, 36) X(Option37, 37) X(Option38, 38) X(Option39, 39)           \
    X(Option40, 40) X(CompetitionSeen, 45) X(ReducedResolution, 53) X(Option55, 55) X(Notice56, 56) X(Notice57, 57)    \
    X(Notice58, 58) X(Notice59, 59) X(Notice60, 60) X(FrameStats, 61) X(TitleStarted, 63) X(Option65, 65)             \
    X(Option67, 67) X(Option68, 68) X(Option69, 69)
#define GAME_SETTING_FLOAT_FIELDS(X)                                                                                   \
    X(MusicVolume, 12) X(EffectVolume, 13) X(Kind4Volume, 14) X(Kind3Volume, 15) X(MasterVolume, 16) X(RenderScale, 70)

class GameSettings
{
public:
    // Defaults into the block, tier 2 and the overlay on, the native screen
    // size recorded, the reduced resolution applied when asked for.
    static void Init();
    // Every key from the store (a missing one stores the block's value), then
    // frame rate, never-sleep and the overlay's flag.
    static void Reload();

    // PlayerPrefsException when the store refuses; the block is unchanged.
    static void SetInt(int32_t key, int32_t value);
    static void SetFlag(int32_t key, bool value);
    static void SetFloat(int32_t key, float value);
    static void SetString(int32_t key, const char* value);

    // Keys they do not serve log an error: -1, false, -1.0 and 0.
    static int32_t GetValue(int32_t key);
    static bool GetFlag(int32_t key);
    static float GetFloat(int32_t key);
    static int32_t GetChoice(int32_t key);

    // The store itself; false (and a zero output) when the key has none.
    static bool TryGetInt(int32_t key, int32_t& value);
    static bool TryGetFlag(int32_t key, bool& value);
    static bool TryGetFloat(int32_t key, float& value);
    static bool TryGetString(int32_t key, core::string& value, bool& isNull);

    // Keys 17-20 with the master switch 21.
    static bool IsChannelOn(int32_t key);
    static float MasterVolumeFactor();
    static bool IsSpeedMode0() { return GetValue(7) == 0; }
    static bool IsSpeedMode1() { return GetValue(7) == 1; }
    static bool IsSpeedMode2() { return GetValue(7) == 2; }
    static void Vibrate();

    // The block fields by key, without the store.
    static int32_t GetBlockInt(int32_t key);
    static void SetBlockInt(int32_t key, int32_t value);
    static bool GetBlockFlag(int32_t key);
    static void SetBlockFlag(int32_t key, bool value);
    static float GetBlockFloat(int32_t key);
    static void SetBlockFloat(int32_t key, float value);

    // Named block accessors, one pair per cached key (without the store).
#define GAME_SETTING_INT_ACCESSORS(name, key)                                                                          \
    static int32_t get_##name() { return GetBlockInt(key); }                                                           \
    static void set_##name(int32_t value) { SetBlockInt(key, value); }
#define GAME_SETTING_FLAG_ACCESSORS(name, key)                                                                         \
    static bool get_##name() { return GetBlockFlag(key); }                                                             \
    static void set_##name(bool value) { SetBlockFlag(key, value); }
#define GAME_SETTING_FLOAT_ACCESSORS(name, key)                                                                        \
    static float get_##name() { return GetBlockFloat(key); }                                                           \
    static void set_##name(float value) { SetBlockFloat(key, value); }
    GAME_SETTING_INT_FIELDS(GAME_SETTING_INT_ACCESSORS)
    GAME_SETTING_FLAG_FIELDS(GAME_SETTING_FLAG_ACCESSORS)
    GAME_SETTING_FLOAT_FIELDS(GAME_SETTING_FLOAT_ACCESSORS)
#undef GAME_SETTING_INT_ACCESSORS
#undef GAME_SETTING_FLAG_ACCESSORS
#undef GAME_SETTING_FLOAT_ACCESSORS
    // Key 13 read under its second name; keys 48-51 are only ever written.
    static float get_SeVolume() { return GetBlockFloat(kSettingEffectVolume); }
    static void set_Option48(bool value) { SetBlockFlag(kSettingOption48, value); }
    static void set_Option49(bool value) { SetBlockFlag(kSettingOption49, value); }
    static void set_Option50(bool value) { SetBlockFlag(kSettingOption50, value); }
    static void set_QualityLevel(int32_t value) { SetBlockInt(kSettingQualityLevel, value); }

    // One integer and six floats under the prefix.
    static void SavePrefixRecord(const char* prefix, int32_t value, const float floats[6]);
    static int32_t LoadPrefixRecordInt(const char* prefix);
    // False, outputs untouched, when the first float was never saved.
    static bool LoadPrefixRecord(const char* prefix, Vector3Out& vector, float& a, float& b, float& c);

    static SettingKind KindOf(int32_t key);
    // The preference entry's name; empty for an unused key.
    static const char* KeyName(int32_t key);
    // Zeroes the block (a process start, for tests).
    static void ResetBlock();
};
} // namespace game
