// Touch tracking: events between frames become the list each frame
// publishes, with phases advanced at the end of the frame.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PlatformDependent/iPhonePlayer/PlayerEntry.h"
#include "PlatformDependent/iPhonePlayer/TouchTracking.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "platform/uikit/UIScreen.h"

namespace
{
class TouchTrackingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A 100 x 50 point view on a 200 x 100 pixel screen.
        GetScreenManager().SetSize(200, 100);
        InputInitialize();
        ResetTouches();
    }
    void TearDown() override
    {
        SetViewTouchPolicy(&m_View, -1);
        ResetTouches();
    }

    std::shared_ptr<UITouch> NewTouch(double x, double y, double time)
    {
        auto touch = std::make_shared<UITouch>();
        touch->view = &m_View;
        touch->location = touch->previousLocation = CGPoint{x, y};
        touch->timestamp = time;
        touch->tapCount = 1;
        return touch;
    }
    // One event with the changed touches; `all` defaults to the touches still down.
    void Send(const std::shared_ptr<UITouch>& touch, UITouchPhase phase, UITouchSet all = {})
    {
        touch->phase = phase;
        if (all.empty() && phase != UITouchPhaseEnded && phase != UITouchPhaseCancelled)
            all.push_back(touch);
        ProcessTouchEvents({touch}, all);
    }
    std::vector<Touch> Frame()
    {
        EndTouchFrame();
        std::vector<Touch> touches(static_cast<size_t>(GetTouchCount()));
        for (size_t i = 0; i < touches.size(); ++i)
            EXPECT_TRUE(GetTouch(int(i), touches[i]));
        return touches;
    }

    UIView m_View{CGRect{0, 0, 100, 50}, true};
};

TEST_F(TouchTrackingTest, ABeganAndEndedWithinOneFrameIsPublishedAsBeganThenEndedThenFreed)
{
    auto touch = NewTouch(25, 10, 1.0);
    Send(touch, UITouchPhaseBegan);
    touch->previousLocation = touch->location;
    touch->location = CGPoint{50, 25};
    touch->timestamp = 1.25;
    Send(touch, UITouchPhaseEnded);

    std::vector<Touch> first = Frame();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].phase, kTouchBegan);
    EXPECT_EQ(first[0].fingerId, 0);
    // Pixels from the bottom-left: (50/100 x 200, (1 - 25/50) x 100).
    EXPECT_FLOAT_EQ(first[0].position.x, 100.0f);
    EXPECT_FLOAT_EQ(first[0].position.y, 50.0f);
    EXPECT_FLOAT_EQ(first[0].rawPosition.y, 25.0f);
    EXPECT_FLOAT_EQ(first[0].deltaPosition.x, 50.0f);
    EXPECT_FLOAT_EQ(first[0].deltaPosition.y, -30.0f);
    EXPECT_FLOAT_EQ(first[0].deltaTime, 0.25f);
    EXPECT_EQ(CountActiveDirectTouches(), 1);

    std::vector<Touch> second = Frame();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].phase, kTouchEnded);
    EXPECT_FLOAT_EQ(second[0].deltaPosition.x, 0.0f);
    EXPECT_EQ(CountActiveDirectTouches(), 0);

    EXPECT_TRUE(Frame().empty());
    Touch untouched;
    untouched.tapCount = 42;
    EXPECT_FALSE(GetTouch(0, untouched));
    EXPECT_EQ(untouched.tapCount, 42);
}

TEST_F(TouchTrackingTest, QuietTouchesAreStationaryAndTouchesMissingFromTheEventAreCanceled)
{
    auto a = NewTouch(10, 10, 1.0);
    auto b = NewTouch(90, 40, 1.0);
    Send(a, UITouchPhaseBegan, {a});
    Send(b, UITouchPhaseBegan, {a, b});
    Frame();

    // Only b moves: a is stationary with no movement.
    b->previousLocation = b->location;
    b->location = CGPoint{80, 40};
    b->timestamp = 1.5;
    Send(b, UITouchPhaseMoved, {a, b});
    std::vector<Touch> moved = Frame();
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].phase, kTouchStationary);
    EXPECT_FLOAT_EQ(moved[0].deltaPosition.x, 0.0f);
    EXPECT_EQ(moved[1].fingerId, 1);
    EXPECT_EQ(moved[1].phase, kTouchMoved);
    EXPECT_FLOAT_EQ(moved[1].deltaPosition.x, -20.0f);
    EXPECT_FLOAT_EQ(moved[1].deltaTime, 0.5f);

    // An event that no longer lists a: it is canceled; b ends a frame after it began.
    b->timestamp = 2.0;
    Send(b, UITouchPhaseEnded, {b});
    std::vector<Touch> last = Frame();
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].phase, kTouchCanceled);
    EXPECT_EQ(last[1].phase, kTouchEnded);
    EXPECT_TRUE(Frame().empty());

    // A freed slot is taken again by the next touch.
    auto c = NewTouch(0, 0, 3.0);
    Send(c, UITouchPhaseBegan);
    std::vector<Touch> again = Frame();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].fingerId, 0);
}

TEST_F(TouchTrackingTest, The129thTouchIsDroppedAndIgnoredViewsAreSkipped)
{
    UITouchSet all;
    for (int i = 0; i < kMaxTouchCount + 1; ++i)
        all.push_back(NewTouch(i % 100, 0, 1.0));
    {
        LogCapture log;
        for (const std::shared_ptr<UITouch>& touch : all)
            Send(touch, UITouchPhaseBegan, all);
        EXPECT_EQ(log.Count("Out of free touches!"), 1u);
    }
    std::vector<Touch> touches = Frame();
    ASSERT_EQ(touches.size(), size_t(kMaxTouchCount));
    EXPECT_EQ(touches.back().fingerId, kMaxTouchCount - 1);

    // Reset during the touches: nothing published, every slot free again.
    ResetTouches();
    EXPECT_EQ(GetTouchCount(), 0);

    SetViewTouchPolicy(&m_View, 0);
    Send(NewTouch(1, 1, 2.0), UITouchPhaseBegan);
    EXPECT_TRUE(Frame().empty());
    SetViewTouchPolicy(&m_View, -1);
    Send(NewTouch(1, 1, 2.0), UITouchPhaseBegan);
    EXPECT_EQ(Frame().size(), 1u);
}

TEST_F(TouchTrackingTest, WithoutTheOldInputManagerNothingIsTracked)
{
    PlayerSettings* settings = NewTestObject<PlayerSettings>();
    settings->disableOldInputManagerSupport = true;
    GameManagerTable::Set(kPlayerSettingsSlot, settings);
    InputInitialize();
    EXPECT_FALSE(IsLegacyTouchTrackingOn());
    Send(NewTouch(1, 1, 1.0), UITouchPhaseBegan);
    EXPECT_TRUE(Frame().empty());
    GameManagerTable::Set(kPlayerSettingsSlot, nullptr);
    Object::DestroyAndFree(settings);
    InputInitialize();
    EXPECT_TRUE(IsLegacyTouchTrackingOn());
}

// The shell's entry points feed the tracker, and the end of the frame runs
// the input manager's mouse emulation over what was published.
TEST_F(TouchTrackingTest, EntryPointsFeedTheTrackerAndTheMouseFollowsTheTouch)
{
    InputManager* input = NewTestObject<InputManager>();
    GameManagerTable::Set(kInputManagerSlot, input);
    auto touch = NewTouch(50, 25, 1.0);
    touch->phase = UITouchPhaseBegan;
    PlayerEntryTouchesBegan({touch}, {touch});
    EndTouchFrame();
    EXPECT_TRUE(input->GetKey(kMouseButton0KeyCode));
    touch->phase = UITouchPhaseMoved;
    PlayerEntryTouchesMoved({touch}, {touch});
    touch->phase = UITouchPhaseEnded;
    PlayerEntryTouchesEnded({touch}, {});
    EndTouchFrame();
    EndTouchFrame();
    EXPECT_FALSE(input->GetKey(kMouseButton0KeyCode));

    auto other = NewTouch(10, 10, 2.0);
    other->phase = UITouchPhaseBegan;
    PlayerEntryTouchesBegan({other}, {other});
    other->phase = UITouchPhaseCancelled;
    PlayerEntryTouchesCancelled({other}, {});
    EndTouchFrame();
    EndTouchFrame();
    Touch published;
    ASSERT_TRUE(GetTouch(0, published));
    EXPECT_EQ(published.phase, kTouchCanceled);
    GameManagerTable::Set(kInputManagerSlot, nullptr);
    Object::DestroyAndFree(input);
}
} // namespace
