#pragma once
// The motion sensors as the shell reports them to the engine: a motion
// manager started with graphics and read once per frame, every vector
// turned into the orientation the content is shown in. Main thread only.

class CMMotionManager;

// With graphics (unless the old input manager is off); stopped at termination.
void StartMotionSensors();
void StopMotionSensors();
// Once per frame, before the touch frame ends.
void ReportAccelerometer();
void ReportGyroAndDeviceMotion();
// A motion manager exists and has a gyroscope.
bool GyroAvailable();
// The manager while sensors run (null otherwise).
CMMotionManager* GetMotionManager();

// A planar pair (x, y) turned to content orientation 1-4.
void TurnToContentOrientation(int orientation, double& x, double& y);
