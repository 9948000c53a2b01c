#include "Runtime/Interfaces/BoxOverlap.h"

#include <cmath>

bool AnyBoxOverlaps4(const BoxLanes4& lanes, const BoxCenterExtents* boxes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const BoxCenterExtents& box = boxes[i];
        bool any = false;
        // Four independent lanes: the compiler keeps them in one vector.
        for (int lane = 0; lane < 4; ++lane)
        {
            const bool x = std::fabs(lanes.centerX[lane] - box.centerX) <= lanes.extentX[lane] + box.extentX;
            const bool y = std::fabs(lanes.centerY[lane] - box.centerY) <= lanes.extentY[lane] + box.extentY;
            const bool z = std::fabs(lanes.centerZ[lane] - box.centerZ) <= lanes.extentZ[lane] + box.extentZ;
            any |= x & y & z;
        }
        if (any)
            return true;
    }
    return false;
}
