#include <gtest/gtest.h>

#include "game/presentation/stadium/FieldGeometry.h"
#include "game/presentation/stadium/FieldSurface.h"
#include "game/presentation/stadium/tests/StadiumFixture.h"
#include "scripting-api/Physics/Physics.h"

using BrumeEngine::Vector3;

// Each layer holds its part of the stadium with its surface kind: rays out
// to centre field meet the fence low, the marker above it and the stands
// behind; along a foul line they meet the side wall, behind home the
// backstop.
TEST(HeadlessStadium, LayersHoldTheirSurfaces)
{
    gametest::StadiumScope stadium;
    ASSERT_NE(stadium.Root(), nullptr);
    struct Case
    {
        const char* name;
        Vector3 origin, direction;
        int32_t layer;
        int32_t kind;
        float distance;
    };
    const float s = 0.70710678f;
    const Case kCases[] = {
        {"fence", Vector3(0, 1, 0), Vector3(0, 0, 1), 13, 2, 99.75f},
        {"marker", Vector3(0, 10, 0), Vector3(0, 0, 1), 12, 6, 99.45f},
        {"stands", Vector3(0, 10, 0), Vector3(0, 0, 1), 10, 5, 111.0f},
        {"backstop", Vector3(0, 1, 0), Vector3(0, 0, -1), 13, 3, 17.75f},
        {"side wall", Vector3(0, 1, 0), Vector3(s, 0, -s), 13, 4, 17.75f},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        BrumeEngine::RaycastHit hit;
        ASSERT_TRUE(BrumeEngine::Physics::Raycast(c.origin, c.direction, hit, 150.0f, 1 << c.layer));
        EXPECT_NEAR(hit.distance, c.distance, 0.3f);
        game::FieldSurface* surface = hit.gameObject->GetComponent<game::FieldSurface>();
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->kind, c.kind);
    }
    // Nothing of layer 13 above the fence.
    BrumeEngine::RaycastHit over;
    EXPECT_FALSE(BrumeEngine::Physics::Raycast(Vector3(0, 10, 0), Vector3(0, 0, 1), over, 150.0f, 1 << 13));

    EXPECT_TRUE(game::FieldGeometry::IsInsidePlayingField(Vector3(10, 0, 80)));
    EXPECT_FALSE(game::FieldGeometry::IsInsidePlayingField(Vector3(0, 0, 105)));
    EXPECT_FALSE(game::FieldGeometry::IsInsidePlayingField(Vector3(0, 0, 100))); // on the fence
}
