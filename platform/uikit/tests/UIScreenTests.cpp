#include <gtest/gtest.h>

#include <vector>

#include "platform/uikit/UIScreen.h"

namespace
{
TEST(UIScreenStandIn, MainScreenIsTheReferenceResolutionAndObserversHearConnections)
{
    UIScreen* main = UIScreen::MainScreen();
    EXPECT_EQ(main->PreferredModeSize().width, 1280);
    EXPECT_EQ(main->PreferredModeSize().height, 720);
    EXPECT_EQ(main->Bounds().width, 640);
    EXPECT_EQ(main->Scale(), 2.0f);
    ASSERT_FALSE(UIScreen::Screens().empty());
    EXPECT_EQ(UIScreen::Screens()[0], main);

    std::vector<std::pair<UIScreen*, bool>> heard;
    auto observer = [](UIScreen* screen, bool connected, void* user) {
        static_cast<std::vector<std::pair<UIScreen*, bool>>*>(user)->emplace_back(screen, connected);
    };
    UIScreen::AddObserver(observer, &heard);
    UIScreen* external = UIScreen::Connect(64, 32, 1.0f);
    EXPECT_EQ(UIScreen::Screens().back(), external);
    UIScreen::Disconnect(external);
    UIScreen::Disconnect(main); // the main screen stays
    UIScreen::RemoveObserver(observer, &heard);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[0].second);
    EXPECT_FALSE(heard[1].second);
    EXPECT_EQ(UIScreen::Screens()[0], main);
}
} // namespace
