#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/AppControllerHooks.h"
#include "Classes/KeyboardDelegate.h"
#include "PlatformDependent/iPhonePlayer/ApplicationEvents.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/Keyboard.h"
#include "PlatformDependent/iPhonePlayer/PlatformHelpers.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

namespace
{
std::vector<std::string> g_Calls;

// Records the messages the engine sends to the shell's keyboard.
class FakeKeyboard : public KeyboardDelegate
{
public:
    void setKeyboardParams(const KeyboardParams& p) override
    {
        params = p;
        text = p.text;
        g_Calls.push_back("setKeyboardParams");
    }
    void show() override { g_Calls.push_back("show"); }
    void textInputLostFocus() override { g_Calls.push_back("textInputLostFocus"); }
    void setText(const char* t) override { text = t; }
    const char* getText() const override { return text.c_str(); }
    bool active() const override { return true; }
    int status() const override { return 1; }
    void setCharacterLimit(int limit) override { g_Calls.push_back("setCharacterLimit " + std::to_string(limit)); }
    void querySelection(int& start, int& length) const override
    {
        start = 3;
        length = 4;
    }
    void assignSelection(int start, int length) override
    {
        g_Calls.push_back("assignSelection " + std::to_string(start) + " " + std::to_string(length));
    }

    KeyboardParams params;
    std::string text;
};

struct ShellFixture : testing::Test
{
    void SetUp() override
    {
        g_Calls.clear();
        KeyboardDelegate::SetInstance(&keyboard);
        AppControllerHooks& hooks = GetAppControllerHooks();
        hooks.scriptCallback = [] { g_Calls.push_back("scriptCallback"); };
        hooks.notifyHideHomeButtonChange = [] { g_Calls.push_back("notifyHideHomeButtonChange"); };
        hooks.notifyDeferSystemGesturesChange = [] { g_Calls.push_back("notifyDeferSystemGesturesChange"); };
        hooks.forceAutorotatingControllerToRefreshEnabledOrientationsIfNeeded = [] { g_Calls.push_back("refresh"); };
        SetDisplayListChangedHandler([] { g_Calls.push_back("displayListChanged"); });
    }
    void TearDown() override
    {
        KeyboardDelegate::SetInstance(nullptr);
        GetAppControllerHooks() = AppControllerHooks();
        SetDisplayListChangedHandler(nullptr);
        ClearKeyboardShowRequest();
    }
    FakeKeyboard keyboard;
};

TEST_F(ShellFixture, KeyboardRequestsReachTheShellAndShowOnTheNextRepaint)
{
    KeyboardRecord record;
    KeyboardOpen(record, "hello", 4, true, false, true, false, "name", 12);
    EXPECT_EQ(4, record.keyboardType);
    EXPECT_EQ("name", record.placeholder);
    EXPECT_TRUE(record.secure);
    EXPECT_STREQ("name", keyboard.params.placeholder);
    EXPECT_EQ(12, keyboard.params.characterLimit);
    EXPECT_EQ("hello", KeyboardGetText());
    KeyboardSetCharacterLimit(record, 5);
    EXPECT_EQ(5, record.characterLimit);
    int start = 0, length = 0;
    KeyboardGetSelection(start, length);
    EXPECT_EQ(3, start);
    EXPECT_EQ(4, length);
    KeyboardSetSelection(1, 2);
    KeyboardSetActive(false);
    DeliverUIRequests();
    DeliverUIRequests(); // shown once per request
    const std::vector<std::string> expected = {"setKeyboardParams", "setCharacterLimit 5", "assignSelection 1 2",
                                               "textInputLostFocus", "show"};
    EXPECT_EQ(expected, g_Calls);

    KeyboardDelegate::SetInstance(nullptr);
    EXPECT_EQ(2, KeyboardStatus()); // no keyboard
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_EQ("", KeyboardGetText());
}

TEST_F(ShellFixture, DeferredEventsRunInOrderOnceEach)
{
    FlagBecomeActive();
    FlagResignActive();
    FlagScriptCallbackPending();
    FlagDisplayListChanged();
    FlagDeferSystemGesturesChanged();
    FlagHideHomeButtonChanged();
    EXPECT_TRUE(IsResignActivePending());
    DeliverApplicationEvents();
    DeliverApplicationEvents();
    EXPECT_FALSE(IsResignActivePending());
    EXPECT_FALSE(IsBecomeActivePending());
    DeliverUIRequests();
    DeliverUIRequests();
    const std::vector<std::string> expected = {"displayListChanged", "scriptCallback", "notifyHideHomeButtonChange",
                                               "notifyDeferSystemGesturesChange"};
    EXPECT_EQ(expected, g_Calls);
}

TEST_F(ShellFixture, EnablingOrientationsRefreshesTheRootController)
{
    ScreenManagerIPhone screen;
    screen.SetOrientationEnabled(kAutorotateToPortraitUpsideDown, false);
    EXPECT_FALSE(screen.IsOrientationEnabled(kPortraitUpsideDown));
    EXPECT_EQ(std::vector<std::string>{"refresh"}, g_Calls);
    screen.SetScreenSize(640, 480);
    int width = 0, height = 0, refresh = 0;
    screen.GetCurrentResolution(width, height, refresh);
    EXPECT_EQ(640, width);
    EXPECT_EQ(480, height);
    EXPECT_EQ(60, refresh);
}

TEST(PlatformHelpers, SystemLanguageFromTheLanguageTag)
{
    struct Case
    {
        const char* code;
        int language;
    };
    const Case cases[] = {
        // Chinese scripts and regions before the two-letter table
        {"zh-Hans-CN", 40}, {"zh-Hant", 41}, {"zh-HK", 41}, {"zh-TW", 41}, {"zh", 6},
        // aliases sharing a number
        {"iw", 17}, {"he-IL", 17}, {"in", 20}, {"nb-NO", 26}, {"hr", 31}, {"sr", 31},
        {"en-US", 10}, {"vi", 39},
        // unknown, too short, none
        {"xx", 42}, {"e", 42}, {"", 42}, {nullptr, 42},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code != nullptr ? c.code : "(null)");
        EXPECT_EQ(c.language, SystemLanguageFromCode(c.code));
    }
}

TEST(PlatformHelpers, SystemQueriesOfThisPlatform)
{
    EXPECT_EQ(std::string(SystemName()) + " " + SystemVersion(), GetOperatingSystem());
    EXPECT_FALSE(IsIPhone()); // the machine's hardware name
    EXPECT_EQ(0, GetProcessorFrequency());
    EXPECT_TRUE(SupportsPlatformFeature(3));
    AdvertisingIdentifierRecord record;
    record.identifier = "stale";
    EXPECT_TRUE(GetAdvertisingIdentifier(record));
    EXPECT_EQ("", record.identifier);
    EXPECT_FALSE(record.trackingEnabled);
}
} // namespace
