#include "platform/coremotion/CMMotionManager.h"

namespace
{
CMMotionManager::Hardware g_Hardware; // none on this machine
}

void CMMotionManager::SetHardwareForTests(const Hardware& hardware)
{
    g_Hardware = hardware;
}

CMMotionManager::CMMotionManager() : m_Hardware(g_Hardware)
{
}

void CMMotionManager::DeliverGyro(const CMGyroData& data)
{
    if (m_GyroActive)
        m_Gyro = data;
}

void CMMotionManager::DeliverDeviceMotion(const CMDeviceMotion& data)
{
    if (m_DeviceMotionActive)
        m_Motion = data;
}

void CMMotionManager::DeliverAccelerometer(const CMAccelerometerData& data)
{
    if (m_AccelerometerActive)
        m_Accelerometer = data;
}
