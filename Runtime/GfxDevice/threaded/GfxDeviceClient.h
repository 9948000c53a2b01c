#pragma once
// Creation of the device the engine records into. Direct mode (threading
// mode 0) creates the backend and uses it as is; the recording client for the
// other modes is not built yet, so they fail cleanly.
#include <cstdint>

class GfxDevice;

GfxDevice* CreateClientGfxDevice(int renderer, uint32_t flags);
