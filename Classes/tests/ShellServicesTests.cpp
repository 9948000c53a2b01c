// The shell's smaller services: the display cache, notification payloads and
// URL posts, the stored token, and the platform services' rules.
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "Classes/BrumeAppController.h"
#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/NotificationStore.h"
#include "PlatformDependent/iPhonePlayer/PlatformPaths.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "PlatformDependent/iPhonePlayer/PlayerEntry.h"
#include "PlatformDependent/iPhonePlayer/ProvisioningProfile.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/TouchTracking.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSPropertyList.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/tests/TemporaryFolder.h"

namespace
{
TEST(DisplayCache, NinthDisplayIsNotCachedAndFreedSlotsAreReused)
{
    ResetPlayerEntryState();
    int screens[10];
    void* list[10];
    for (int i = 0; i < 10; ++i)
        list[i] = &screens[i];
    UpdateDisplayListCache(list, 9);
    EXPECT_EQ(8, CachedDisplayCount());
    EXPECT_EQ(&screens[7], DisplaySlot(7));
    EXPECT_EQ(nullptr, DisplaySlot(8));
    EXPECT_EQ(nullptr, DisplaySlot(-1));

    // Display 2 goes, display 9 comes: it takes slot 2, the others stay put.
    void* changed[] = {&screens[0], &screens[1], &screens[3], &screens[4], &screens[5], &screens[6], &screens[7], &screens[9]};
    UpdateDisplayListCache(changed, 8);
    EXPECT_EQ(8, CachedDisplayCount());
    EXPECT_EQ(&screens[9], DisplaySlot(2));
    EXPECT_EQ(&screens[3], DisplaySlot(3));
    ResetPlayerEntryState();
}

TEST(ScreenReports, OrientationFollowsTheAspect)
{
    struct Row
    {
        int width, height, orientation, stored;
    } rows[] = {{640, 1136, 1, 1}, {1136, 640, 1, 3}, {1136, 640, 2, 4}, {640, 1136, 3, 2},
                {640, 1136, 4, 1}, {1136, 640, 4, 4}, {640, 640, 3, 3}};
    // Before the engine starts (the plain manager) and with the platform's
    // manager, which must store what the view reports.
    ScreenManager* previous = &GetScreenManager();
    ScreenManagerIPhone platform;
    for (ScreenManager* screen : {previous, static_cast<ScreenManager*>(&platform)})
    {
        SetScreenManager(screen);
        for (const Row& row : rows)
        {
            EXPECT_EQ(row.stored, ReportScreenSizeAndOrientation(row.width, row.height, row.orientation))
                << row.width << "x" << row.height << " " << row.orientation;
            EXPECT_EQ(row.stored, screen->GetScreenOrientation());
            int width = 0, height = 0;
            RenderingResolution(&width, &height);
            EXPECT_EQ(row.width, width);
            EXPECT_EQ(row.height, height);
        }
    }
    SetScreenManager(previous);
}

TEST(ScreenReports, SafeAreaAndOrientationRequestsReachTheScreen)
{
    ScreenManager* previous = &GetScreenManager();
    ScreenManagerIPhone screen;
    SetScreenManager(&screen);
    SetSafeArea(0, 68, 1125, 2224);
    EXPECT_EQ(68, screen.GetSafeArea()[1]);
    EXPECT_EQ(2224, screen.GetSafeArea()[3]);

    // Without a request the view's orientation answers.
    screen.UpdateScreenState(1136, 640, kLandscapeLeft);
    EXPECT_FALSE(OrientationRequestPending());
    EXPECT_EQ(kLandscapeLeft, RequestedOrientation());
    EXPECT_FALSE(ShouldAutorotate());

    screen.RequestOrientation(kPortrait);
    EXPECT_TRUE(OrientationRequestPending());
    EXPECT_EQ(kPortrait, RequestedOrientation());
    ClearOrientationRequest();
    EXPECT_FALSE(OrientationRequestPending());
    EXPECT_EQ(kLandscapeLeft, RequestedOrientation());

    // Auto rotation stays on once the shell has taken the request.
    screen.RequestOrientation(kAutoRotation);
    EXPECT_EQ(kAutoRotation, RequestedOrientation());
    ClearOrientationRequest();
    EXPECT_TRUE(ShouldAutorotate());

    screen.SetOrientationEnabled(kAutorotateToPortrait | kAutorotateToPortraitUpsideDown, true);
    screen.SetOrientationEnabled(kAutorotateToPortraitUpsideDown, false);
    EXPECT_TRUE(IsOrientationEnabled(kPortrait));
    EXPECT_FALSE(IsOrientationEnabled(kPortraitUpsideDown));
    EXPECT_FALSE(IsOrientationEnabled(kAutoRotation));
    SetScreenManager(previous);
}

TEST(ScreenReports, TargetDPIScaleOnlyShrinksDenserScreens)
{
    struct Row
    {
        int mode, density;
        float factor, dpi, nativeScale, scale;
    } rows[] = {
        {1, 200, 1.0f, 400, 3, 1.5f},  // half the density at native scale 3
        {1, 200, 2.0f, 400, 3, -1},    // the quality factor lifts the target to the screen's
        {1, 200, 1.0f, 150, 2, -1},    // a screen below the target is left alone
        {0, 200, 1.0f, 400, 3, -1},    // no fixed-DPI scaling asked
        {1, 0, 1.0f, 400, 3, -1},      // no target
    };
    for (const Row& row : rows)
        EXPECT_FLOAT_EQ(row.scale, TargetDPIScaleFor(row.mode, row.density, row.factor, row.dpi, row.nativeScale))
            << row.mode << " " << row.density << " " << row.factor << " " << row.dpi;
}

TEST(ScreenReports, ContentScaleFollowsTheTargetDensity)
{
    EXPECT_FLOAT_EQ(3.0f, ContentScaleFor(3.0f, 400.0f));  // no player settings: native
    PlayerSettings* settings = NewTestObject<PlayerSettings>();
    settings->resolutionScalingMode = 1;
    settings->targetPixelDensity = 200;
    GameManagerTable::Set(kPlayerSettingsSlot, settings);
    EXPECT_FLOAT_EQ(1.5f, ContentScaleFor(3.0f, 400.0f));
    EXPECT_FLOAT_EQ(2.0f, ContentScaleFor(2.0f, 150.0f));  // already below the target
    EXPECT_FLOAT_EQ(1.0f, ContentScaleFor(std::nanf(""), 400.0f));
    EXPECT_FLOAT_EQ(1.0f, ContentScaleFor(0.0f, 400.0f));
    GameManagerTable::Set(kPlayerSettingsSlot, nullptr);
    Object::DestroyAndFree(settings);
}

TEST(ShellInput, JoysticksReachTheInputManagerAndOnlyTheMainDisplayIsActive)
{
    InputManager* input = NewTestObject<InputManager>();
    GameManagerTable::Set(kInputManagerSlot, input);

    ReportJoystickAxis(2, 5, 0.75f);
    EXPECT_EQ(0.75f, input->GetJoystickAxis(2, 5));
    ReportJoystickAxis(kJoystickRowCount, 0, 1.0f); // out of range: ignored

    const int code = KeyCodeFromName("joystick 1 button 3");
    EXPECT_EQ(JoystickButtonKeyCode(1, 3), code);
    EXPECT_EQ(0, KeyCodeFromName("no such key"));
    EXPECT_EQ(0, KeyCodeFromName(nullptr));
    ReportJoystickButton(code, true);
    EXPECT_TRUE(input->GetKey(code));
    EXPECT_TRUE(input->GetKeyDown(code));
    ReportJoystickButton(code, false);
    EXPECT_FALSE(input->GetKey(code));

    GameManagerTable::Set(kInputManagerSlot, nullptr);
    Object::DestroyAndFree(input);

    // Fixed answers: no mouse, no display-relative positions.
    EXPECT_FALSE(IsMousePresent());
    int x = 7, y = 7;
    EXPECT_EQ(0, BrumeDisplayManager_RelativeMouseAt(300, 200, &x, &y));
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);

    EXPECT_TRUE(IsDisplayIndexActive(0));
    EXPECT_FALSE(IsDisplayIndexActive(1));
    EXPECT_FALSE(IsDisplayIndexActive(-1));
    EXPECT_FALSE(IsGyroAvailable());
}

TEST(Notifications, RemotePayloadsAreParsed)
{
    struct Row
    {
        const char* name;
        NSDictionary payload;
        const char* title;
        const char* body;
        int showView, badge;
        const char* sound;
        std::vector<std::string> userInfoKeys;
    } rows[] = {
        {"alert text", {{"aps", NSDictionary{{"alert", "Hi"}, {"badge", 3}, {"sound", "ding"}}}}, "Hi", "Hi", 1, 3, "ding", {}},
        {"alert fields",
         {{"aps", NSDictionary{{"alert", NSDictionary{{"title", "T"}, {"body", "B"}, {"show-view", false}}}}}, {"k", "v"}},
         "T", "B", 0, 0, "", {"k"}},
        {"no aps", {{"a", 1}, {"b", "x"}}, "", "", 1, 0, "", {"a", "b"}},
    };
    for (const Row& row : rows)
    {
        RemoteNotificationRecord record;
        ParseRemoteNotification(row.payload, record);
        EXPECT_STREQ(row.title, record.title.c_str()) << row.name;
        EXPECT_STREQ(row.body, record.body.c_str()) << row.name;
        EXPECT_EQ(row.showView, record.showView) << row.name;
        EXPECT_EQ(row.badge, record.badge) << row.name;
        EXPECT_STREQ(row.sound, record.sound.c_str()) << row.name;
        std::vector<std::string> keys;
        if (record.userInfo != nullptr)
            for (const auto& entry : *record.userInfo)
                keys.push_back(entry.first);
        EXPECT_EQ(row.userInfoKeys, keys) << row.name;
        delete record.userInfo;
    }
}

TEST(Notifications, PostsKeepsAndForwardsWithoutLoggingThePayload)
{
    ResetNotificationStore();
    QXSDK::Reset();
    PushMessaging::Shared().Reset();
    UIApplication& app = UIApplication::SharedApplication();
    BrumeAppController controller;
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    std::vector<std::string> urlKeys;
    int observer = 0;
    center.AddObserver(&observer, "kBrumeOnOpenURL", [&](const NSNotification& n) {
        for (const auto& entry : std::any_cast<NSDictionary>(n.userInfo))
            urlKeys.push_back(entry.first);
    });

    EXPECT_EQ(nullptr, NotificationServices_get_deviceToken()) << "no token before registration";
    EXPECT_TRUE(controller.openURL(app, "brume://open", nullptr, NSValue()));
    EXPECT_EQ(std::vector<std::string>{"url"}, urlKeys);
    urlKeys.clear();
    const std::string source = "com.example.other";
    controller.openURL(app, "brume://open", &source, NSValue("note"));
    EXPECT_EQ((std::vector<std::string>{"annotation", "sourceApplication", "url"}), urlKeys);
    center.RemoveObserver(&observer);

    NSDictionary payload{{"aps", NSDictionary{{"alert", "secret text"}}}, {PushMessaging::kMessageIDKey, "m-1"},
                         {"email", "someone@example.com"}};
    controller.didReceiveRemoteNotification(app, payload);
    ASSERT_EQ(1u, RemoteNotifications().size());
    EXPECT_STREQ("secret text", RemoteNotifications()[0]->body.c_str());
    for (const std::string& line : QXLog::RecordedLines())
    {
        EXPECT_EQ(std::string::npos, line.find("secret text")) << line;
        EXPECT_EQ(std::string::npos, line.find("someone@example.com")) << line;
    }
    EXPECT_EQ((std::vector<std::string>{"[didReceiveRemoteNotification] Message ID: m-1",
                                        "[didReceiveRemoteNotification] {aps, email, push.message_id}"}),
              QXLog::RecordedLines());

    controller.didRegisterForRemoteNotificationsWithDeviceToken(app, std::string("\x01\x02\x03", 3));
    ASSERT_NE(nullptr, StoredDeviceToken());
    EXPECT_EQ(3u, StoredDeviceToken()->size());
    EXPECT_FALSE(PushMessaging::Shared().RegistrationToken().empty()) << "the push service got the token";

    controller.didFailToRegisterForRemoteNotificationsWithError(app, NSError{"d", 3, ""});
    EXPECT_STREQ("unknown error", StoredRegistrationError().c_str());

    NotificationHelper_DestroyRemote(RemoteNotifications()[0]);
    EXPECT_TRUE(RemoteNotifications().empty());
    NotificationHelper_DestroyRemote(nullptr);
    ResetNotificationStore();
    QXSDK::Reset();
    PushMessaging::Shared().Reset();
}

TEST(PlatformServices, ReachabilityAndBackupFlagRules)
{
    const uint32_t reachable = 1u << 1, required = 1u << 2, cellular = 1u << 18;
    struct Row
    {
        uint32_t flags;
        int answer;
    } rows[] = {{0, 0}, {reachable, 2}, {reachable | required, 0}, {reachable | cellular, 1},
                {reachable | required | cellular, 1}, {required | cellular, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(row.answer, ReachabilityFromFlags(row.flags)) << row.flags;
    const int now = GetInternetReachability();
    EXPECT_TRUE(now == 0 || now == 2) << "never a carrier network here";

    TemporaryFolder folder;
    const std::string path = folder.Write("save.dat", "x");
    const char* attribute = kExcludedFromBackupAttribute;
    if (setxattr(path.c_str(), "user.probe", "1", 1, 0) != 0 && (errno == ENOTSUP || errno == EOPNOTSUPP))
        GTEST_SKIP() << "no extended attributes here";
    auto has = [&] { return getxattr(path.c_str(), attribute, nullptr, 0) >= 0; };
    EXPECT_TRUE(SetFileBackupFlags(path.c_str(), 1, 0)) << "bit 0 with values 0 touches nothing";
    EXPECT_FALSE(has());
    EXPECT_TRUE(SetFileBackupFlags(path.c_str(), 1, 1));
    EXPECT_TRUE(has());
    EXPECT_TRUE(SetFileBackupFlags(path.c_str(), 2, 0)) << "other bits touch nothing";
    EXPECT_TRUE(has());
    EXPECT_TRUE(SetFileBackupFlags(path.c_str(), 8, 0)) << "bit 3 with values 0 removes it";
    EXPECT_FALSE(has());
}

TEST(PlatformServices, FontsByFamilyClipboardIdleTimerAndDebugMessage)
{
    SystemFontInfo found = FindSystemFont("DejaVu Sans", true, 0);
    EXPECT_FALSE(found.path.empty()) << "the test font package is installed";
    EXPECT_STREQ("DejaVu Sans", found.familyName.c_str());
    EXPECT_TRUE(found.bold);
    EXPECT_TRUE(FindSystemFont("No Such Family Anywhere", false, 0).path.empty());
    ReleaseSystemFonts();

    EXPECT_STREQ("", GetClipboardText().c_str());
    SetClipboardText("copied");
    EXPECT_STREQ("copied", GetClipboardText().c_str());

    SetIdleTimerEnabled(false);
    EXPECT_FALSE(IsIdleTimerEnabled());
    SetIdleTimerEnabled(true);
    EXPECT_TRUE(IsIdleTimerEnabled());

    // Returns only once acknowledged; the pump runs every tenth of a second.
    static int pumps = 0;
    SetDebugMessageAcknowledgedCheck([] { return pumps >= 3; });
    const double start = NSRunLoop::Now();
    ShowBlockingDebugMessage("attach now", [] { ++pumps; });
    const double elapsed = NSRunLoop::Now() - start;
    SetDebugMessageAcknowledgedCheck(nullptr);
    EXPECT_EQ(3, pumps);
    EXPECT_GE(elapsed, 0.25);
    EXPECT_LT(elapsed, 2.0);
}

TEST(PlatformServices, ProvisioningProfileInsideItsEnvelope)
{
    static const char kSigned[] = "\x30\x82\x01\x00signed<?xml version=\"1.0\"?>\n";
    const std::string envelope = std::string(kSigned, sizeof(kSigned) - 1) +
                                 "<plist version=\"1.0\"><dict><key>ProvisionedDevices</key><array><string>a</string>"
                                 "<string>b</string></array><key>Entitlements</key><dict><key>get-task-allow</key>"
                                 "<true/></dict></dict></plist>\x00\x01signature";
    NSDictionary profile;
    ASSERT_TRUE(ParseEmbeddedProvisioningProfile(envelope, profile));
    ASSERT_NE(nullptr, DictionaryObjectForKey(profile, "ProvisionedDevices"));
    EXPECT_EQ(2u, DictionaryObjectForKey(profile, "ProvisionedDevices")->ArrayValue()->size());
    EXPECT_FALSE(ParseEmbeddedProvisioningProfile("no plist here", profile));
    EXPECT_FALSE(ParseEmbeddedProvisioningProfile("<plist><dict><key>a</key></dict></plist>", profile))
        << "a key without a value";

    NSValue value;
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += "<array>";
    EXPECT_FALSE(ParsePropertyList(deep.data(), deep.size(), value)) << "nesting is capped";
}
} // namespace
