#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "game/core/ChildLayout.h"
#include "game/ui/MarkerTrack.h"
#include "game/ui/UIColorGroup.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/UI/UiGraphic.h"

namespace BE = BrumeEngine;

namespace
{
sys::String* S(const char* text)
{
    return sys::String::NewUTF8(text);
}

class UiGenericsTest : public testing::Test
{
protected:
    void SetUp() override { scriptapitests::StartScriptingApi(); }
    void TearDown() override
    {
        for (auto& go : m_Objects)
            BE::Object::DestroyImmediate(go.Get());
        game::UIColorGroup::Palette().clear();
        sys::RuntimeCollectPending();
    }
    BE::GameObject* Make(const char* name)
    {
        m_Objects.push_back(BE::GameObject::Create(S(name)));
        return m_Objects.back().Get();
    }
    std::vector<sys::Ref<BE::GameObject>> m_Objects;
};

sys::Ref<game::List<int32_t>> Ints(std::initializer_list<int32_t> values)
{
    auto list = game::NewList<int32_t>();
    for (int32_t v : values)
        list->Add(v);
    return list;
}
} // namespace

TEST_F(UiGenericsTest, PlaceMarkersLaysPooledMarkersAlongTheTrack)
{
    game::MarkerTrack* track = Make("track")->AddComponent<game::MarkerTrack>();
    ASSERT_NE(track, nullptr);
    track->SetTrackRect(true, 200.0f);
    track->container = Make("container");
    // No pool yet, then a pool that grows two copies at a time.
    EXPECT_FALSE(track->PlaceMarkers<BE::Transform>(Ints({1}).Get(), 10));
    track->pool = Make("pool")->AddComponent<game::ChildLayout>();
    track->pool->Setup(Make("marker"), 2);
    EXPECT_FALSE(track->PlaceMarkers<BE::Transform>(Ints({1}).Get(), 0));
    EXPECT_FALSE(track->PlaceMarkers<BE::Transform>(nullptr, 10));
    auto none = track->PlaceMarkers<BE::Transform>(Ints({}).Get(), 10);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Count(), 0);

    auto markers = track->PlaceMarkers<BE::Transform>(Ints({0, 5, 10}).Get(), 10);
    ASSERT_TRUE(markers);
    ASSERT_EQ(markers->Count(), 3);
    const float expected[] = {0.0f, 100.0f, 200.0f};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ((*markers)[i]->get_localPosition().x, expected[i]) << i;
        EXPECT_EQ((*markers)[i]->get_parent(), track->container->get_transform());
    }
    EXPECT_EQ(track->markerCount, 3);
    // A second layout takes the same markers back first.
    auto again = track->PlaceMarkers<BE::Transform>(Ints({4}).Get(), 8);
    ASSERT_TRUE(again);
    EXPECT_FLOAT_EQ((*again)[0]->get_localPosition().x, 100.0f);
    EXPECT_EQ(track->container->get_transform()->get_childCount(), 1);

    // A pool without a prefab runs dry: null, the markers taken stay placed.
    track->pool->Setup(nullptr, 0);
    EXPECT_FALSE(track->PlaceMarkers<BE::Transform>(Ints({1, 2, 3, 4, 5}).Get(), 5));
    EXPECT_EQ(track->container->get_transform()->get_childCount(), 4);
    // Without a rect the width is 0.
    track->SetTrackRect(false, 200.0f);
    auto flat = track->PlaceMarkers<BE::Transform>(Ints({3}).Get(), 4);
    ASSERT_TRUE(flat);
    EXPECT_FLOAT_EQ((*flat)[0]->get_localPosition().x, 0.0f);
}

TEST_F(UiGenericsTest, ApplyStateColorTakesThePaletteColourWithTheEntryAlpha)
{
    BE::UI::UiGraphic* graphic = Make("graphic")->AddComponent<BE::UI::UiGraphic>();
    ASSERT_NE(graphic, nullptr);
    const BE::Color start(0.1f, 0.2f, 0.3f, 0.4f);
    struct Row
    {
        const char* name;
        bool palette;
        int32_t paletteId, alpha;
        BE::Color expected;
    };
    const Row rows[] = {
        {"no palette: unchanged", false, 3, 51, start},
        {"palette colour and alpha", true, 3, 51, BE::Color(1.0f, 0.0f, 0.0f, 0.2f)},
        {"missing id: white", true, 9, 255, BE::Color(1.0f, 1.0f, 1.0f, 1.0f)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        game::UIColorGroup::Palette().clear();
        if (row.palette)
            game::UIColorGroup::Palette().push_back({3, BE::Color(1.0f, 0.0f, 0.0f, 1.0f)});
        graphic->set_color(start);
        game::UIColorGroup::ApplyStateColor(game::UIColorEntry{1, row.paletteId, row.alpha}, graphic);
        const BE::Color got = graphic->get_color();
        EXPECT_FLOAT_EQ(got.r, row.expected.r);
        EXPECT_FLOAT_EQ(got.g, row.expected.g);
        EXPECT_FLOAT_EQ(got.b, row.expected.b);
        EXPECT_FLOAT_EQ(got.a, row.expected.a);
        EXPECT_TRUE(graphic->get_IsVerticesDirty());
    }
    // A destroyed graphic is left alone.
    game::UIColorGroup::Palette().push_back({3, BE::Color(1.0f, 0.0f, 0.0f, 1.0f)});
    sys::Ref<BE::UI::UiGraphic> held(graphic);
    BE::Object::DestroyImmediate(graphic);
    game::UIColorGroup::ApplyStateColor(game::UIColorEntry{1, 3, 0}, held.Get());
    EXPECT_FLOAT_EQ(held->get_color().a, 1.0f);
    game::UIColorGroup::ApplyStateColor<BE::UI::UiGraphic>(game::UIColorEntry{1, 3, 0}, nullptr);
}
