#pragma once

// Our stand-in for the platform's motion manager. This machine has no motion
// sensors: nothing is available and no sample ever arrives, unless a test
// describes the hardware and feeds samples as the system would deliver them.

#include <optional>

struct CMAcceleration
{
    double x = 0, y = 0, z = 0;
};

struct CMRotationRate
{
    double x = 0, y = 0, z = 0;
};

struct CMQuaternion
{
    double x = 0, y = 0, z = 0, w = 1;
};

struct CMAccelerometerData
{
    CMAcceleration acceleration;
    double timestamp = 0;
};

struct CMGyroData
{
    CMRotationRate rotationRate;
};

struct CMDeviceMotion
{
    CMQuaternion attitude;
    CMRotationRate rotationRate;
    CMAcceleration gravity;
    CMAcceleration userAcceleration;
};

class CMMotionManager
{
public:
    struct Hardware
    {
        bool gyro = false;
        bool deviceMotion = false;
        bool accelerometer = false;
    };
    // The sensors managers made from now on report (tests).
    static void SetHardwareForTests(const Hardware& hardware);

    CMMotionManager();

    bool IsGyroAvailable() const { return m_Hardware.gyro; }
    bool IsDeviceMotionAvailable() const { return m_Hardware.deviceMotion; }
    bool IsAccelerometerAvailable() const { return m_Hardware.accelerometer; }

    // Updates start only on available sensors.
    void StartGyroUpdates() { m_GyroActive = m_Hardware.gyro; }
    void StartDeviceMotionUpdates() { m_DeviceMotionActive = m_Hardware.deviceMotion; }
    void StartAccelerometerUpdates() { m_AccelerometerActive = m_Hardware.accelerometer; }
    void StopGyroUpdates() { m_GyroActive = false; }
    void StopDeviceMotionUpdates() { m_DeviceMotionActive = false; }
    void StopAccelerometerUpdates() { m_AccelerometerActive = false; }
    bool IsGyroActive() const { return m_GyroActive; }
    bool IsDeviceMotionActive() const { return m_DeviceMotionActive; }
    bool IsAccelerometerActive() const { return m_AccelerometerActive; }

    double gyroUpdateInterval = 0;
    double deviceMotionUpdateInterval = 0;
    double accelerometerUpdateInterval = 0;

    // The latest samples of active sensors; none before the first.
    const std::optional<CMGyroData>& GyroData() const { return m_Gyro; }
    const std::optional<CMDeviceMotion>& DeviceMotion() const { return m_Motion; }
    const std::optional<CMAccelerometerData>& AccelerometerData() const { return m_Accelerometer; }
    // The system delivers a sample (tests); ignored while the sensor is stopped.
    void DeliverGyro(const CMGyroData& data);
    void DeliverDeviceMotion(const CMDeviceMotion& data);
    void DeliverAccelerometer(const CMAccelerometerData& data);

private:
    Hardware m_Hardware;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
    bool m_AccelerometerActive = false;
    std::optional<CMGyroData> m_Gyro;
    std::optional<CMDeviceMotion> m_Motion;
    std::optional<CMAccelerometerData> m_Accelerometer;
};
