#include <gtest/gtest.h>

#include "Runtime/GfxDevice/RecordingGfxDevice.h"

namespace
{
TEST(GfxDeviceBase, Constructs)
{
    RecordingGfxDevice device;
    EXPECT_EQ(device.GetStereoEyeMask(), 3);
}
} // namespace
