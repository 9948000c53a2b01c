#include "game/match/MatchRecords.h"

#include <cstdio>

namespace game
{
namespace
{
std::string Printed(const char* format, auto... values)
{
    char text[256];
    std::snprintf(text, sizeof(text), format, values...);
    return text;
}
} // namespace

std::string PitchRecord::ToString() const
{
    return Printed("pitch %d target (%.3f, %.3f) aim (%.3f, %.3f) intent %d grade %d speed %.3f time %.3f quality %.3f",
                   PitchType, Target.x, Target.y, Aim.x, Aim.y, Intent, CommandGrade, SpeedDraw, FlightTime, Quality);
}

std::string BattedBallRecord::ToString() const
{
    return Printed("hit %d contact (%.3f, %.3f, %.3f) elevation %.3f yaw %.3f speed %.3f curve %d angle %.3f from %.3f",
                   Hit, ContactPoint.x, ContactPoint.y, ContactPoint.z, Elevation, Yaw, ExitSpeed, Curve, CurveAngle,
                   CurveStartFraction);
}

std::string LowPitchBounceRecord::ToString() const
{
    return Printed("bounce %d values %.3f %.3f %.3f at (%.3f, %.3f, %.3f)", Present, Values[0], Values[1], Values[2],
                   Location.x, Location.y, Location.z);
}
} // namespace game
