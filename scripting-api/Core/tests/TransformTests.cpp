// The scripting Transform over the engine's hierarchy.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Export/RectTransformBindings.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/RectTransform.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;
using BrumeEngine::Quaternion;
using BrumeEngine::Vector3;
using ScriptTransform = BrumeEngine::Transform;

namespace
{
namespace RectCalls
{
BRUME_RECT_TRANSFORM_BINDINGS(BRUME_SCRIPT_SLOT)
}

class TransformTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingApi();
        m_Root = MakeGameObject("Root");
    }
    void TearDown() override
    {
        DestroyTestGameObject(m_Root);
        sys::RuntimeCollectPending();
    }
    ScriptTransform* Of(GameObject* go) { return Wrap<ScriptTransform>(go->QueryTransform()); }

    GameObject* m_Root = nullptr;
};

bool Near(Vector3 a, Vector3 b)
{
    return (a - b).get_magnitude() < 1e-4f;
}
} // namespace

TEST_F(TransformTest, PositionsRotationsAndDirections)
{
    ScriptTransform* root = Of(m_Root);
    EXPECT_TRUE(root->get_forward().Equals(Vector3(0, 0, 1)));
    EXPECT_TRUE(root->get_right().Equals(Vector3(1, 0, 0)));
    EXPECT_TRUE(root->get_up().Equals(Vector3(0, 1, 0)));
    root->set_position(Vector3(1, 2, 3));
    EXPECT_TRUE(root->get_position().Equals(Vector3(1, 2, 3)));
    EXPECT_TRUE(Near(root->TransformPoint(Vector3(1, 0, 0)), Vector3(2, 2, 3)));
    EXPECT_TRUE(Near(root->InverseTransformPoint(Vector3(2, 2, 3)), Vector3(1, 0, 0)));
    root->set_localScale(Vector3(2, 2, 2));
    EXPECT_TRUE(root->get_lossyScale().Equals(Vector3(2, 2, 2)));
    EXPECT_TRUE(Near(root->get_localToWorldMatrix().MultiplyPoint(Vector3(1, 0, 0)), Vector3(3, 2, 3)));
    // A zero rotation is stored as the identity.
    root->set_localRotation(Quaternion(0, 0, 0, 0));
    EXPECT_TRUE(root->get_localRotation().Equals(Quaternion::get_identity()));

    // Self multiplies on the right; World on the left (up to rounding).
    root->set_rotation(Quaternion::Euler(30, 0, 0));
    root->Rotate(Vector3(0, 90, 0), BrumeEngine::Space::Self);
    EXPECT_TRUE(root->get_rotation() == Quaternion::Euler(30, 0, 0) * Quaternion::Euler(0, 90, 0));
    root->set_rotation(Quaternion::Euler(30, 0, 0));
    root->Rotate(Vector3(0, 90, 0), static_cast<BrumeEngine::Space>(7));
    EXPECT_TRUE(root->get_rotation() == Quaternion::Euler(0, 90, 0) * Quaternion::Euler(30, 0, 0));
    root->set_eulerAngles(Vector3(0, 90, 0));
    EXPECT_TRUE(Near(root->get_forward(), Vector3(1, 0, 0)));
}

TEST_F(TransformTest, LookAt)
{
    GameObject* target = MakeGameObject("Target");
    ScriptTransform* root = Of(m_Root);
    Of(target)->set_position(Vector3(10, 0, 0));
    root->LookAt(Of(target));
    EXPECT_TRUE(Near(root->get_forward(), Vector3(1, 0, 0)));
    const Quaternion before = root->get_rotation();
    sys::Ref<ScriptTransform> dead(Of(target));
    DestroyTestGameObject(target);
    root->LookAt(dead.Get());
    root->LookAt(static_cast<ScriptTransform*>(nullptr));
    EXPECT_TRUE(root->get_rotation().Equals(before));
    // Straight up: the look rotation is undefined, the shortest turn is used.
    root->LookAt(Vector3(0, 5, 0));
    EXPECT_TRUE(Near(root->get_forward(), Vector3(0, 1, 0)));
    // The target at the transform's own position changes nothing.
    const Quaternion up = root->get_rotation();
    root->LookAt(root->get_position());
    EXPECT_TRUE(root->get_rotation().Equals(up));
}

TEST_F(TransformTest, ParentingAndSiblings)
{
    GameObject* a = MakeGameObject("A", m_Root);
    GameObject* b = MakeGameObject("B", m_Root);
    GameObject* c = MakeGameObject("C", m_Root);
    GameObject* loose = MakeGameObject("Loose");
    ScriptTransform* root = Of(m_Root);
    EXPECT_EQ(3, root->get_childCount());
    EXPECT_EQ(Of(b), root->GetChild(1));
    EXPECT_EQ("BrumeException", RaisedBy([&] { root->GetChild(3); }).className);
    EXPECT_EQ("BrumeException", RaisedBy([&] { root->GetChild(-1); }).className);
    EXPECT_EQ(root, Of(c)->get_parent());
    EXPECT_EQ(root, Of(c)->get_root());
    EXPECT_EQ(nullptr, root->get_parent());

    Of(a)->SetSiblingIndex(-1);
    EXPECT_EQ(2, Of(a)->GetSiblingIndex());
    Of(a)->SetAsFirstSibling();
    EXPECT_EQ(0, Of(a)->GetSiblingIndex());
    Of(a)->SetAsLastSibling();
    EXPECT_EQ(2, Of(a)->GetSiblingIndex());
    root->SetAsLastSibling();
    EXPECT_EQ(0, root->GetSiblingIndex());

    EXPECT_TRUE(Of(a)->IsChildOf(Of(a)));
    EXPECT_TRUE(Of(a)->IsChildOf(root));
    EXPECT_FALSE(root->IsChildOf(Of(a)));
    const Raised noParent = RaisedBy([&] { Of(a)->IsChildOf(nullptr); });
    EXPECT_EQ("ArgumentNullException", noParent.className);
    EXPECT_EQ("parent", noParent.parameter);

    // The property and SetParent(parent) keep the world pose; false keeps the
    // local values.
    root->set_position(Vector3(10, 0, 0));
    Of(loose)->set_position(Vector3(1, 0, 0));
    Of(loose)->set_parent(root);
    EXPECT_TRUE(Near(Of(loose)->get_position(), Vector3(1, 0, 0)));
    Of(loose)->SetParent(nullptr);
    Of(loose)->SetParent(root, false);
    EXPECT_TRUE(Near(Of(loose)->get_localPosition(), Vector3(1, 0, 0)));
    EXPECT_TRUE(Near(Of(loose)->get_position(), Vector3(11, 0, 0)));
    // A cycle is refused.
    root->SetParent(Of(loose), true);
    EXPECT_EQ(nullptr, root->get_parent());
}

TEST_F(TransformTest, EnumeratorAndFind)
{
    GameObject* first = MakeGameObject("A", m_Root);
    GameObject* second = MakeGameObject("A", m_Root);
    GameObject* leaf = MakeGameObject("B", second);
    ScriptTransform* root = Of(m_Root);
    sys::Ref<ScriptTransform::Enumerator> children = root->GetEnumerator();
    std::vector<sys::Object*> seen;
    while (children->MoveNext())
        seen.push_back(children->get_Current());
    EXPECT_EQ((std::vector<sys::Object*>{Of(first), Of(second)}), seen);
    EXPECT_FALSE(children->MoveNext());
    children->Reset();
    ASSERT_TRUE(children->MoveNext());
    EXPECT_EQ(Of(first), children->get_Current());
    sys::Ref<ScriptTransform::Enumerator> none = Of(leaf)->GetEnumerator();
    EXPECT_FALSE(none->MoveNext());
    EXPECT_EQ("BrumeException", RaisedBy([&] { none->get_Current(); }).className);

    EXPECT_EQ(Of(leaf), root->Find(sys::String::NewUTF8("A/B")));
    EXPECT_EQ(root, root->Find(sys::String::NewUTF8("")));
    EXPECT_EQ(nullptr, root->Find(sys::String::NewUTF8("A/C")));
    EXPECT_EQ(root, Of(leaf)->Find(sys::String::NewUTF8("../..")));
    EXPECT_EQ("ArgumentNullException", RaisedBy([&] { root->Find(nullptr); }).className);
    // Inactive children are found by Find, not by the active-only search.
    second->Deactivate(0);
    EXPECT_EQ(Of(leaf), root->Find(sys::String::NewUTF8("A/B")));
    EXPECT_EQ(nullptr, ScriptTransform::FindRelativeTransformWithPath(root, sys::String::NewUTF8("A/B"), true));
}

TEST_F(TransformTest, RectTransformParentPropertyWarnsEachTime)
{
    GameObject* go = NewTestObject<GameObject>();
    go->SetName("Panel");
    RectTransform* rect = NewTestObject<RectTransform>();
    go->AddComponentInternal(rect);
    go->Activate();
    ScriptTransform* wrapper = Wrap<ScriptTransform>(rect);
    ASSERT_EQ(BrumeEngine::RectTransform::StaticClass(), wrapper->GetClass());
    {
        LogCapture log;
        wrapper->set_parent(Of(m_Root));
        wrapper->set_parent(Of(m_Root));
        ASSERT_EQ(2u, log.Count());
        EXPECT_EQ(LogType::Warning, log.Records()[0].type);
        EXPECT_EQ(rect->GetInstanceID(), log.Records()[0].instanceID);
        Of(m_Root)->set_parent(nullptr);
        EXPECT_EQ(2u, log.Count());
    }
    EXPECT_EQ(Of(m_Root), wrapper->get_parent());

    // The rect transform's values cross by address.
    const Vector2f anchor(0.25f, 0.75f);
    RectCalls::set_anchorMin_Injected(wrapper, &anchor);
    Vector2f read(0.0f, 0.0f);
    RectCalls::get_anchorMin_Injected(wrapper, &read);
    EXPECT_EQ(0.25f, read.x);
    EXPECT_EQ(0.75f, read.y);
    // Anchors together: the rectangle is the size delta.
    RectCalls::set_anchorMax_Injected(wrapper, &anchor);
    const Vector2f size(100.0f, 50.0f);
    RectCalls::set_sizeDelta_Injected(wrapper, &size);
    float values[4] = {};
    RectCalls::get_rect_Injected(wrapper, values);
    EXPECT_EQ(100.0f, values[2]);
    EXPECT_EQ(50.0f, values[3]);
    EXPECT_EQ("NullReferenceException", RaisedBy([] { RectCalls::get_rect_Injected(nullptr, nullptr); }).className);
}
