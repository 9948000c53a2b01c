// Rect transforms laid out by anchors, pivot and size delta.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/tests/TransformTestEnvironment.h"

namespace
{
using Strings = std::vector<std::string>;

RectTransform* MakeRect(const char* name, RectTransform* parent = nullptr, bool listening = true)
{
    GameObject* go = MakeObject(name, parent != nullptr ? parent->GetGameObjectPtr() : nullptr, true, true);
    if (listening)
        go->AddComponentInternal(NewObject<TransformTestComponent>());
    return static_cast<RectTransform*>(go->QueryTransform());
}

void ExpectRect(float x, float y, float w, float h, const RectTransform::Rect& r)
{
    EXPECT_FLOAT_EQ(x, r.x);
    EXPECT_FLOAT_EQ(y, r.y);
    EXPECT_FLOAT_EQ(w, r.width);
    EXPECT_FLOAT_EQ(h, r.height);
}

float Ulps(float f, int n)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    bits += n;
    std::memcpy(&f, &bits, 4);
    return f;
}

// parent: a default root rect; child: stretched over it.
class RectTransformTest : public testing::Test
{
protected:
    void SetUp() override
    {
        parent = MakeRect("parent");
        child = MakeRect("child", parent);
        child->SetAnchorMin(Vector2f(0, 0));
        child->SetAnchorMax(Vector2f(1, 1));
        child->SetSizeDelta(Vector2f(0, 0));
        TransformMessageLog().clear();
    }
    void TearDown() override { DestroyTree(parent); }
    RectTransform* parent = nullptr;
    RectTransform* child = nullptr;
};

TEST_F(RectTransformTest, DefaultsAndStretchedLayout)
{
    ExpectRect(-50, -50, 100, 100, parent->GetRect());
    EXPECT_EQ(0.0f, parent->GetLocalPosition().x);
    ExpectRect(-50, -50, 100, 100, child->GetRect());
    child->SetAnchoredPosition(Vector2f(5, 7));
    EXPECT_EQ(Vector3f(5, 7, 0), child->GetLocalPosition());
}

TEST_F(RectTransformTest, PivotMovesAStretchedChildButOnlyTheRectOfARoot)
{
    child->SetPivot(Vector2f(0, 0));
    EXPECT_EQ(Vector3f(-50, -50, 0), child->GetLocalPosition());
    EXPECT_EQ(Vector2f(0, 0), child->GetAnchoredPosition());
    ExpectRect(0, 0, 100, 100, child->GetRect());

    parent->SetPivot(Vector2f(0, 0));
    EXPECT_EQ(Vector3f(0, 0, 0), parent->GetLocalPosition());
    ExpectRect(0, 0, 100, 100, parent->GetRect());
}

TEST_F(RectTransformTest, AnchorsPivotAndSizeDeltaTogether)
{
    struct Row
    {
        Vector2f anchorMin, anchorMax, pivot, sizeDelta, anchored;
        float x, y, w, h;    // rect
        float localX, localY; // position in the parent
    };
    const Row rows[] = {
        // a fixed-size box anchored at the parent's bottom left corner
        {{0, 0}, {0, 0}, {0.5f, 0.5f}, {20, 10}, {0, 0}, -10, -5, 20, 10, -50, -50},
        // the same with its pivot at its own top right
        {{0, 0}, {0, 0}, {1, 1}, {20, 10}, {3, 4}, -20, -10, 20, 10, -47, -46},
        // stretched horizontally with 10 units of margin, fixed height
        {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-20, 30}, {0, 0}, -40, -15, 80, 30, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.x);
        child->SetAnchorMin(row.anchorMin);
        child->SetAnchorMax(row.anchorMax);
        child->SetPivot(row.pivot);
        child->SetSizeDelta(row.sizeDelta);
        child->SetAnchoredPosition(row.anchored);
        ExpectRect(row.x, row.y, row.w, row.h, child->GetRect());
        EXPECT_FLOAT_EQ(row.localX, child->GetLocalPosition().x);
        EXPECT_FLOAT_EQ(row.localY, child->GetLocalPosition().y);
    }
}

TEST_F(RectTransformTest, NearlyEqualValuesChangeNothing)
{
    child->SetSizeDelta(Vector2f(Ulps(0.0f, 0), Ulps(0.0f, 0)));
    parent->SetSizeDelta(Vector2f(Ulps(100.0f, 5), 100.0f));
    EXPECT_TRUE(TransformMessageLog().empty());
    EXPECT_EQ(100.0f, parent->GetSizeDelta().x);
    parent->SetSizeDelta(Vector2f(Ulps(100.0f, 20), 100.0f));
    // Children first, then the parent.
    EXPECT_EQ((Strings{"child:OnRectTransformDimensionsChange", "parent:OnRectTransformDimensionsChange"}), TransformMessageLog());
    TransformMessageLog().clear();
    // A moved anchored position changes no size: no message.
    child->SetAnchoredPosition(Vector2f(Ulps(0.0f, 0), 30));
    EXPECT_TRUE(TransformMessageLog().empty());
    EXPECT_TRUE(ApproximatelyEqualUlps(Vector2f(0.0f, 1), Vector2f(-0.0f, 1), 10));
    EXPECT_FALSE(ApproximatelyEqualUlps(Vector2f(1e-30f, 1), Vector2f(-1e-30f, 1), 10));
}

TEST_F(RectTransformTest, MovesThroughTheTransformBecomeAnchoredPositions)
{
    RectTransform* grandchild = MakeRect("grandchild", child);
    const RectTransform::Rect before = grandchild->GetRect();
    TransformMessageLog().clear();
    child->SetLocalPosition(Vector3f(12, -8, 0));
    RectTransform::UpdateMovedRectTransforms();
    EXPECT_EQ(Vector2f(12, -8), child->GetAnchoredPosition());
    // Only the position moved: the children keep their rectangles.
    EXPECT_TRUE(before == grandchild->GetRect());
    EXPECT_TRUE(TransformMessageLog().empty());
    // A read syncs by itself before the next step runs.
    child->SetLocalPosition(Vector3f(1, 2, 0));
    EXPECT_EQ(Vector2f(1, 2), child->GetAnchoredPosition());
}

TEST_F(RectTransformTest, ReparentingKeepsTheWorldRectangle)
{
    RectTransform* target = MakeRect("target");
    target->SetSizeDelta(Vector2f(300, 200));
    target->SetLocalPosition(Vector3f(40, 0, 0));
    RectTransform::UpdateMovedRectTransforms();
    const Vector3f world = child->GetWorldPosition();
    ASSERT_TRUE(child->ChangeParent(target, Transform::kWorldPositionStays));
    EXPECT_NEAR(world.x, child->GetWorldPosition().x, 1e-4f);
    EXPECT_NEAR(world.y, child->GetWorldPosition().y, 1e-4f);
    EXPECT_NEAR(100.0f, child->GetRect().width, 1e-4f);
    EXPECT_NEAR(100.0f, child->GetRect().height, 1e-4f);
    DestroyTree(target);
    child = nullptr;
}

TEST_F(RectTransformTest, RemovalMessageReachesTheSubtree)
{
    MakeRect("grandchild", child);
    TransformMessageLog().clear();
    child->Deactivate(1);
    EXPECT_EQ((Strings{"child:OnRectTransformRemoved", "grandchild:OnRectTransformRemoved"}), TransformMessageLog());
}

TEST_F(RectTransformTest, PropertyBindingDrivesTheRectProperties)
{
    RectTransformPropertyBinding binding;
    struct Row
    {
        const char* name;
        float value;
    };
    const Row rows[] = {
        {"m_LocalPosition.z", 3.0f}, {"m_AnchoredPosition.x", 4.0f}, {"m_AnchoredPosition.y", 5.0f},
        {"m_AnchorMin.x", 0.25f},    {"m_AnchorMin.y", 0.125f},      {"m_AnchorMax.x", 0.75f},
        {"m_AnchorMax.y", 0.875f},   {"m_SizeDelta.x", 6.0f},        {"m_SizeDelta.y", 7.0f},
        {"m_Pivot.x", 0.0f},         {"m_Pivot.y", 1.0f},
    };
    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        GenericBinding generic;
        ASSERT_TRUE(binding.ResolveAttribute(row.name, false, generic));
        BoundCurve bound;
        bound.targetObject = child;
        EXPECT_EQ(&NonObjectTypes::Float, binding.GetBoundValueType(child, generic, bound));
        EXPECT_EQ(index++, bound.propertyIndex);
        binding.WriteFloatValue(bound, row.value);
        EXPECT_EQ(row.value, binding.ReadFloatValue(bound));
    }
    EXPECT_EQ(Vector2f(0.25f, 0.125f), child->GetAnchorMin());
    EXPECT_EQ(3.0f, child->GetLocalPosition().z);
    GenericBinding generic;
    EXPECT_FALSE(binding.ResolveAttribute("m_Rect.x", false, generic));
}

// Records what the animation module is handed.
class RecordingAnimation : public IAnimation
{
public:
    void RegisterIAnimationBinding(const TypeRecord* type, int32_t bindingKind, IAnimationBinding* binding) override
    {
        registeredType = type;
        kind = bindingKind;
        registered = binding;
    }
    const TypeRecord* registeredType = nullptr;
    int32_t kind = -1;
    IAnimationBinding* registered = nullptr;
};

TEST(RectTransformPropertyBinding, RegisteredOnlyWithAnAnimationModule)
{
    RectTransformPropertyBinding::Cleanup();
    RectTransformPropertyBinding::Register(); // no module: nothing
    RecordingAnimation animation;
    ModuleInterfaces::SetAnimation(&animation);
    RectTransformPropertyBinding::Register();
    EXPECT_EQ(&RectTransform::s_TypeRecord, animation.registeredType);
    EXPECT_EQ(28, animation.kind);
    ASSERT_NE(nullptr, animation.registered);
    GenericBinding generic;
    EXPECT_TRUE(animation.registered->ResolveAttribute("m_Pivot.y", false, generic));
    RectTransformPropertyBinding::Cleanup();
    ModuleInterfaces::SetAnimation(nullptr);
}
}
