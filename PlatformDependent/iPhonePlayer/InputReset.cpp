#include "PlatformDependent/iPhonePlayer/InputReset.h"

#include "PlatformDependent/iPhonePlayer/TouchTracking.h"

void ResetInputState()
{
    ResetTouches();
}
