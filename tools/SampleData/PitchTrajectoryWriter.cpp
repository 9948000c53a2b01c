#include "tools/SampleData/PitchTrajectoryWriter.h"

#include <cstdio>
#include <vector>

#include "Runtime/File/FileUtilities.h"
#include "game/data/BallTables.h"

namespace
{
struct PitchShape
{
    const char* name;
    float drop[2];  // at blend 1 and 0
    float breakX[2];
    float speedLow, speedHigh;
};

// The break away from the line to the aim, in metres: of the size of the
// bat's contact box (0.3 across), so that a batter aiming at the pitch's
// target meets a fastball often and a curve now and then.
const PitchShape kShapes[] = {
    {"four-seam", {0.08f, 0.05f}, {0.03f, 0.01f}, 130.0f, 158.0f},
    {"slider", {0.15f, 0.1f}, {0.22f, 0.1f}, 118.0f, 142.0f},
    {"curve", {0.3f, 0.18f}, {0.1f, 0.05f}, 100.0f, 128.0f},
    {"sinker", {0.2f, 0.12f}, {-0.15f, -0.07f}, 125.0f, 150.0f},
    {"change-up", {0.18f, 0.12f}, {-0.06f, -0.03f}, 112.0f, 136.0f},
};

constexpr int kPoints = 8;
constexpr float kDistance = 18.44f;
constexpr float kOvershoot = 1.05f; // the curve runs a little past the plate
// The rows' frame: the ball starts 0.8 above the pivot the pitch display
// turns the curve about.
constexpr float kPivotHeight = 0.8f;
} // namespace

std::string SamplePitchTrajectoryFile(int fileNumber)
{
    const float side = fileNumber == 2 ? -1.0f : 1.0f;
    std::vector<game::TrajectoryRow> rows;
    for (int id = 301; id <= 340; ++id)
    {
        const PitchShape& shape = kShapes[(id - 301) % 5];
        game::TrajectoryRow row;
        row.id = id;
        char name[48];
        snprintf(name, sizeof(name), "%s %d", shape.name, id);
        row.name = name;
        row.count = kPoints;
        for (int k = 0; k < kPoints; ++k)
        {
            const float u = static_cast<float>(k) / (kPoints - 1);
            const float z = kDistance * kOvershoot * u;
            row.pointsA.push_back({side * shape.breakX[0] * u * u, kPivotHeight - shape.drop[0] * u * u, z});
            row.pointsB.push_back({side * shape.breakX[1] * u * u, kPivotHeight - shape.drop[1] * u * u, z});
        }
        row.crossingAtOne = row.crossingAtZero = 1.0f / kOvershoot;
        row.speedAtLowRating = shape.speedLow;
        row.speedAtHighRating = shape.speedHigh;
        row.unitDivisor = 0.001f; // metres over km/h: the flight time comes out in seconds
        rows.push_back(static_cast<game::TrajectoryRow&&>(row));
    }
    const core::string bytes = game::EncodeTrajectoryFile(1, rows);
    return std::string(bytes.data(), bytes.size());
}
