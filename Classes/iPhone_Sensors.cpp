#include "Classes/iPhone_Sensors.h"

#include <memory>

#include "Classes/BrumeView.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlayerEntry.h"
#include "platform/coremotion/CMMotionManager.h"

namespace
{
std::unique_ptr<CMMotionManager> g_Motion;

// Attitude correction by content orientation (x, y, z, w).
CMQuaternion ContentRotation(int orientation)
{
    const double h = 0.70710677;
    switch (orientation)
    {
    case 2: return {0, 0, 1, 0};
    case 3: return {0, 0, h, -h};
    case 4: return {0, 0, -h, -h};
    default: return {0, 0, 0, 1};
    }
}

CMQuaternion Multiply(const CMQuaternion& a, const CMQuaternion& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

template <typename V> V Turned(V v, int orientation)
{
    TurnToContentOrientation(orientation, v.x, v.y);
    return v;
}
} // namespace

void TurnToContentOrientation(int orientation, double& x, double& y)
{
    const double ox = x, oy = y;
    switch (orientation)
    {
    case 2: x = -ox, y = -oy; break;
    case 3: x = -oy, y = ox; break;
    case 4: x = oy, y = -ox; break;
    default: break;
    }
}

void StartMotionSensors()
{
    const bool created = !g_Motion;
    if (created)
        g_Motion = std::make_unique<CMMotionManager>();
    if (GetShellBuildSwitches().motionWithGyroscope)
    {
        if (g_Motion->IsGyroAvailable())
        {
            g_Motion->gyroUpdateInterval = 0;
            g_Motion->StartGyroUpdates();
        }
        if (g_Motion->IsDeviceMotionAvailable())
        {
            g_Motion->deviceMotionUpdateInterval = 0;
            g_Motion->StartDeviceMotionUpdates();
        }
    }
    const int frequency = AccelerometerFrequency();
    if (created && g_Motion->IsAccelerometerAvailable() && frequency > 0)
    {
        g_Motion->accelerometerUpdateInterval = 1.0 / frequency;
        g_Motion->StartAccelerometerUpdates();
    }
}

void StopMotionSensors()
{
    if (!g_Motion)
        return;
    g_Motion->StopGyroUpdates();
    g_Motion->StopDeviceMotionUpdates();
    g_Motion->StopAccelerometerUpdates();
    g_Motion.reset();
}

void ReportAccelerometer()
{
    if (!g_Motion || !g_Motion->AccelerometerData())
        return;
    const CMAccelerometerData& sample = *g_Motion->AccelerometerData();
    const CMAcceleration a = Turned(sample.acceleration, ContentOrientation());
    ReportAcceleration(float(a.x), float(a.y), float(a.z), sample.timestamp);
}

void ReportGyroAndDeviceMotion()
{
    const int orientation = ContentOrientation();
    CMRotationRate rate;
    if (g_Motion && g_Motion->GyroData())
        rate = g_Motion->GyroData()->rotationRate;
    CMDeviceMotion motion;
    if (g_Motion && g_Motion->DeviceMotion())
        motion = *g_Motion->DeviceMotion();
    rate = Turned(rate, orientation);
    const CMRotationRate unbiased = Turned(motion.rotationRate, orientation);
    const CMAcceleration user = Turned(motion.userAcceleration, orientation);
    const CMAcceleration gravity = Turned(motion.gravity, orientation);
    const CMQuaternion attitude = orientation >= 2 && orientation <= 4
                                      ? Multiply(motion.attitude, ContentRotation(orientation))
                                      : motion.attitude;
    SetGyroRotationRate(0, float(rate.x), float(rate.y), float(rate.z));
    SetGyroRotationRateUnbiased(0, float(unbiased.x), float(unbiased.y), float(unbiased.z));
    SetUserAcceleration(0, float(user.x), float(user.y), float(user.z));
    SetGravity(0, float(gravity.x), float(gravity.y), float(gravity.z));
    SetAttitude(0, float(attitude.x), float(attitude.y), float(attitude.z), float(attitude.w));
}

bool GyroAvailable()
{
    return g_Motion && g_Motion->IsGyroAvailable();
}

CMMotionManager* GetMotionManager()
{
    return g_Motion.get();
}
