#include "PlatformDependent/iPhonePlayer/GLESDisplay.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/opengles/EAGLContext.h"

namespace
{
TEST(GLESDisplay, MainContextIsMadeOnceAndMovesBetweenThreads)
{
    ASSERT_TRUE(InitializeGLESDisplay(3));
    EAGLContext* main = GetSharedGLESContext();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->API(), kEAGLRenderingAPIOpenGLES3);
    EXPECT_EQ(GetCurrentGLESContext(), main);
    ASSERT_TRUE(InitializeGLESDisplay(3));
    EXPECT_EQ(GetSharedGLESContext(), main);

    // A context is current on one thread at a time.
    ClearCurrentContext();
    EXPECT_EQ(GetCurrentGLESContext(), nullptr);
    bool madeCurrent = false;
    std::thread worker([&] {
        madeCurrent = MakeMainDisplayContextCurrent() && GetCurrentGLESContext() == main;
        ClearCurrentContext();
    });
    worker.join();
    EXPECT_TRUE(madeCurrent);
    EXPECT_TRUE(MakeMainDisplayContextCurrent());

    bool lost = true;
    EXPECT_TRUE(HandleInvalidGLESDisplay(lost));
    EXPECT_FALSE(lost);
    ReportFrameStats({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(GetLastReportedFrameStats().renderTargetChanges, 5);
    ClearCurrentContext();
}

TEST(GLESDisplay, GraphicsMemoryIsAQuarterOfThePowerOfTwoAbovePhysicalMemory)
{
    EXPECT_EQ(GraphicsMemoryMBForPhysicalMemory(3000), 1024.0f);
    EXPECT_EQ(GraphicsMemoryMBForPhysicalMemory(4096), 1024.0f);
    EXPECT_EQ(GraphicsMemoryMBForPhysicalMemory(4097), 2048.0f);
    EXPECT_GT(GetGraphicsMemoryMB(), 0.0f);
}
} // namespace
