// Motion sensors: started only on the hardware that exists, vectors turned
// to the content orientation.

#include <gtest/gtest.h>

#include "Classes/iPhone_Sensors.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlayerEntry.h"
#include "platform/coremotion/CMMotionManager.h"

namespace
{
TEST(MotionSensors, PlanarValuesTurnWithTheContentOrientation)
{
    struct Row
    {
        int orientation;
        double x, y;
    } rows[] = {{1, 1, 0}, {2, -1, 0}, {3, 0, 1}, {4, 0, -1}};
    for (const Row& row : rows)
    {
        double x = 1, y = 0;
        TurnToContentOrientation(row.orientation, x, y);
        EXPECT_DOUBLE_EQ(row.x, x) << row.orientation;
        EXPECT_DOUBLE_EQ(row.y, y) << row.orientation;
    }
}

TEST(MotionSensors, StartOnlyWhatTheDeviceHasAndStopEverything)
{
    ShellApplyBuildSwitches();
    // This machine: no sensors, no gyroscope, reports of nothing are harmless.
    StartMotionSensors();
    ASSERT_NE(GetMotionManager(), nullptr);
    EXPECT_FALSE(GetMotionManager()->IsAccelerometerActive());
    EXPECT_FALSE(IsGyroAvailable());
    ReportGyroAndDeviceMotion();
    ReportAccelerometer();
    StopMotionSensors();

    CMMotionManager::Hardware device;
    device.gyro = device.deviceMotion = device.accelerometer = true;
    CMMotionManager::SetHardwareForTests(device);
    StartMotionSensors();
    CMMotionManager& motion = *GetMotionManager();
    EXPECT_TRUE(motion.IsGyroActive() && motion.IsDeviceMotionActive() && motion.IsAccelerometerActive());
    EXPECT_DOUBLE_EQ(1.0 / 60, motion.accelerometerUpdateInterval); // the settings' default frequency
    EXPECT_TRUE(IsGyroAvailable());
    motion.DeliverAccelerometer(CMAccelerometerData{{1, 0, 0}, 2.5});
    motion.DeliverGyro(CMGyroData{{0, 0, 1}});
    ReportGyroAndDeviceMotion();
    ReportAccelerometer();
    StopMotionSensors();
    EXPECT_EQ(GetMotionManager(), nullptr);
    EXPECT_FALSE(IsGyroAvailable());
    CMMotionManager::SetHardwareForTests(CMMotionManager::Hardware());
}
} // namespace
