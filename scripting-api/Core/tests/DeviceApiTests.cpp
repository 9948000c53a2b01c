// The keyboard, system-information and screen classes over stand-ins of
// their natives or the engine's own (the keyboard service and the graphics
// capabilities come later).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripting-runtime/ScriptRuntime.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "scripting-api/Core/DeviceSettings.h"
#include "scripting-api/Core/SystemInfo.h"
#include "scripting-api/Core/TouchScreenKeyboard.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;
namespace BE = BrumeEngine;

namespace
{
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

int32_t g_Platform = 0;
int32_t Platform()
{
    return g_Platform;
}

BE::TouchScreenKeyboard_InternalConstructorHelperArguments g_Arguments;
intptr_t Construct(BE::TouchScreenKeyboard_InternalConstructorHelperArguments* arguments, sys::String* text,
                   sys::String* placeholder)
{
    g_Arguments = *arguments;
    Calls().push_back("construct:" + Text(text) + "|" + Text(placeholder));
    return 0x1234;
}
void DestroyKeyboard(intptr_t keyboard)
{
    Calls().push_back(keyboard == 0x1234 ? "destroy" : "destroy:other");
}
bool SupportsTexture(int32_t format)
{
    Calls().push_back("texture:" + std::to_string(format));
    return false;
}

void Register(const char* name, const void* function)
{
    sys::RuntimeAddInternalCall(name, function);
}

class DeviceApiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingApi();
        Calls().clear();
        Register("BrumeEngine.Application::get_platform", reinterpret_cast<const void*>(&Platform));
        Register("BrumeEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
                 reinterpret_cast<const void*>(&Construct));
        Register("BrumeEngine.TouchScreenKeyboard::Internal_Destroy", reinterpret_cast<const void*>(&DestroyKeyboard));
        Register("BrumeEngine.SystemInfo::SupportsTextureFormatNative", reinterpret_cast<const void*>(&SupportsTexture));
    }
    void TearDown() override { sys::RuntimeCollectPending(); }
};
} // namespace

TEST_F(DeviceApiTest, KeyboardIsReleasedOnceWhateverEndsIt)
{
    {
        sys::Ref<BE::TouchScreenKeyboard> keyboard = BE::TouchScreenKeyboard::Open(
            sys::String::NewUTF8("abc"), BE::TouchScreenKeyboardType::EmailAddress, false, true, false, true,
            sys::String::NewUTF8("mail"), 40);
        EXPECT_EQ(7u, g_Arguments.keyboardType);
        EXPECT_EQ(0u, g_Arguments.autocorrection);
        EXPECT_EQ(1u, g_Arguments.multiline);
        EXPECT_EQ(0u, g_Arguments.secure);
        EXPECT_EQ(1u, g_Arguments.alert);
        EXPECT_EQ(40, g_Arguments.characterLimit);
        EXPECT_FALSE(keyboard->get_canGetSelection());
        EXPECT_FALSE(keyboard->get_canSetSelection());
        keyboard->Destroy();
        keyboard->Destroy();
        EXPECT_EQ(0, keyboard->m_Ptr);
    }
    sys::RuntimeCollectPending(); // finalized after an explicit release: nothing more
    {
        sys::Ref<BE::TouchScreenKeyboard> keyboard = BE::TouchScreenKeyboard::Open(sys::String::NewUTF8("x"));
        EXPECT_EQ(1u, g_Arguments.autocorrection); // the declared defaults
        EXPECT_EQ(0, g_Arguments.characterLimit);
    }
    sys::RuntimeCollectPending(); // finalized while held: released here
    EXPECT_EQ((std::vector<std::string>{"construct:abc|mail", "destroy", "construct:x|", "destroy"}), Calls());
}

TEST_F(DeviceApiTest, KeyboardSupportByPlatform)
{
    for (int32_t platform = 0; platform < 40; ++platform)
    {
        g_Platform = platform;
        const bool expected = platform == 8 || platform == 11 || platform == 31 || platform == 32;
        EXPECT_EQ(expected, BE::TouchScreenKeyboard::get_isSupported()) << platform;
    }
}

TEST_F(DeviceApiTest, FormatQueriesRefuseUndefinedMembersBeforeAsking)
{
    EXPECT_EQ("ArgumentException",
              RaisedBy([] { BE::SystemInfo::SupportsTextureFormat(BE::TextureFormat{36}); }).className);
    EXPECT_EQ("ArgumentException",
              RaisedBy([] { BE::SystemInfo::SupportsTextureFormat(BE::TextureFormat{0}); }).className);
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(BE::SystemInfo::SupportsTextureFormat(BE::TextureFormat{4}));
    EXPECT_EQ((std::vector<std::string>{"texture:4"}), Calls());

    EXPECT_TRUE(BE::SystemInfo::IsValidEnumValue(sys::Box(BE::RenderTextureFormat{27})));
    EXPECT_FALSE(BE::SystemInfo::IsValidEnumValue(sys::Box(BE::RenderTextureFormat{28})));
    EXPECT_FALSE(BE::SystemInfo::IsValidEnumValue(sys::Box(int32_t(4)))); // not an enumeration
    EXPECT_FALSE(BE::SystemInfo::IsValidEnumValue(nullptr));
    // Natives not registered yet raise MissingMethodException.
    EXPECT_EQ("MissingMethodException", RaisedBy([] { BE::SystemInfo::get_deviceModel(); }).className);
}

TEST_F(DeviceApiTest, ScreenAndCursorCallsReachTheScreenManager)
{
    ScreenManager& screen = GetScreenManager();
    const int previous = screen.GetRequestedOrientation();
    BE::Screen::RequestOrientation(kLandscapeRight);
    EXPECT_EQ(kLandscapeRight, screen.GetRequestedOrientation());
    EXPECT_EQ(screen.GetScreenOrientation(), BE::Screen::GetScreenOrientation());
    EXPECT_EQ(float(screen.GetDPI()), BE::Screen::get_dpi());
    screen.RequestOrientation(previous);
    // The lock state is the requested mode, even while focus holds it off.
    screen.SetCursorLockSuppressed(ScreenManager::kCursorLockSuppressedUnfocused, true);
    screen.SetCursorLockMode(2);
    EXPECT_EQ(2, BE::Cursor::get_lockState());
    screen.SetCursorLockMode(0);
    screen.SetCursorLockSuppressed(ScreenManager::kCursorLockSuppressedUnfocused, false);
    EXPECT_EQ(0, BE::Cursor::get_lockState());
}

// The struct calls fill the scripting values from the screen manager; the
// boolean resolution overloads ask for mode 1 or 3; each auto-rotation
// switch touches its one bit.
TEST_F(DeviceApiTest, ScreenValuesResolutionRequestsAndOrientationBits)
{
    ScreenManager screen;
    ScreenManager* previous = &GetScreenManager();
    SetScreenManager(&screen);
    screen.SetSize(1334, 750);

    const BE::Resolution current = BE::Screen::get_currentResolution();
    EXPECT_EQ((std::vector<int32_t>{1334, 750, 0}),
              (std::vector<int32_t>{current.get_width(), current.get_height(), current.get_refreshRate()}));
    BE::Rect area = BE::Screen::get_safeArea();
    EXPECT_EQ((std::vector<float>{0, 0, 1334, 750}),
              (std::vector<float>{area.get_x(), area.get_y(), area.get_width(), area.get_height()}));
    screen.SetSafeArea(44, 21, 1246, 729);
    area = BE::Screen::get_safeArea();
    EXPECT_EQ((std::vector<float>{44, 21, 1246, 729}),
              (std::vector<float>{area.get_x(), area.get_y(), area.get_width(), area.get_height()}));

    const auto pending = [&screen] {
        std::vector<int> values(4);
        screen.GetPendingResolution(values.data());
        return values;
    };
    BE::Screen::SetResolution(1334, 750, true);
    EXPECT_EQ((std::vector<int>{1334, 750, 1, 0}), pending());
    BE::Screen::SetResolution(1334, 750, false);
    EXPECT_EQ((std::vector<int>{1334, 750, 3, 0}), pending());
    BE::Screen::SetResolution(800, 600, int32_t(0), 30);
    EXPECT_EQ((std::vector<int>{800, 600, 0, 30}), pending());

    BE::Screen::SetOrientationEnabled(0xF, true);
    EXPECT_EQ(0xF, screen.GetAllowedOrientations());
    BE::Screen::set_autorotateToLandscapeLeft(false);
    EXPECT_EQ(0xB, screen.GetAllowedOrientations());
    EXPECT_FALSE(screen.IsOrientationEnabled(kLandscapeLeft));
    BE::Screen::set_autorotateToPortrait(false);
    BE::Screen::set_autorotateToPortraitUpsideDown(false);
    BE::Screen::set_autorotateToLandscapeRight(false);
    EXPECT_EQ(0, screen.GetAllowedOrientations());
    BE::Screen::set_autorotateToLandscapeRight(true);
    EXPECT_TRUE(screen.IsOrientationEnabled(kLandscapeRight));
    EXPECT_EQ(0x8, screen.GetAllowedOrientations());
    SetScreenManager(previous);
}
