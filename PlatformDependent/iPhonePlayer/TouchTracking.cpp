#include "PlatformDependent/iPhonePlayer/TouchTracking.h"

namespace
{
Touch g_Touches[kMaxTouchCount];
int g_TouchCount = 0;
}

int GetTouchCount()
{
    return g_TouchCount;
}

bool GetTouch(int index, Touch& touch)
{
    if (index < 0 || index >= g_TouchCount)
        return false;
    touch = g_Touches[index];
    return true;
}

int GetActiveTouchCount()
{
    int count = 0;
    for (int i = 0; i < g_TouchCount; ++i)
    {
        const Touch& t = g_Touches[i];
        if (t.phase != kTouchEnded && t.phase != kTouchCanceled && t.type != kTouchIndirect)
            ++count;
    }
    return count;
}

void SetPublishedTouches(const Touch* touches, int count)
{
    if (count < 0)
        count = 0;
    if (count > kMaxTouchCount)
        count = kMaxTouchCount;
    for (int i = 0; i < count; ++i)
        g_Touches[i] = touches[i];
    g_TouchCount = count;
}
