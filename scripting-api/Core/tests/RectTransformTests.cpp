// The scripting RectTransform's own arithmetic over the engine's rect
// transforms: edge insets, sizes against the parent, offsets, corners and
// the driven-properties event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Transform/RectTransform.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/RectTransform.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;
using BrumeEngine::Vector2;
using BrumeEngine::Vector3;
using ScriptRect = BrumeEngine::RectTransform;
using Edge = BrumeEngine::RectTransform::Edge;
using Axis = BrumeEngine::RectTransform::Axis;

namespace
{
std::vector<std::string>& Driven()
{
    static std::vector<std::string> driven;
    return driven;
}

class DrivenListener : public sys::Object
{
    BRUME_SCRIPT_CLASS(DrivenListener, sys::Object)
public:
    std::string name;
    void Reapply(ScriptRect* rect) { Driven().push_back(name + (rect != nullptr ? ":rect" : ":null")); }
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(DrivenListener, "Tests.dll", "",
                        [](sys::ClassBuilder<DrivenListener>& c) { c.Method("Reapply", &DrivenListener::Reapply); })

namespace
{
class RectTransformApiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingApi();
        m_Parent = MakeRect("Parent", nullptr);
        m_Child = MakeRect("Child", m_Parent);
    }
    void TearDown() override
    {
        for (GameObject* go : m_Roots)
            DestroyTestGameObject(go);
        sys::RuntimeCollectPending();
    }
    // A game object whose transform is a RectTransform.
    ScriptRect* MakeRect(const char* name, ScriptRect* parent)
    {
        GameObject* go = NewTestObject<GameObject>();
        go->SetName(name);
        go->AddComponentInternal(NewTestObject<RectTransform>());
        go->Activate();
        ScriptRect* rect = Wrap<ScriptRect>(go->QueryTransform());
        if (parent != nullptr)
            rect->SetParent(parent, false);
        else
            m_Roots.push_back(go);
        return rect;
    }

    std::vector<GameObject*> m_Roots;
    ScriptRect* m_Parent = nullptr;
    ScriptRect* m_Child = nullptr;
};

bool Same(Vector2 a, Vector2 b)
{
    return a.x == b.x && a.y == b.y;
}
} // namespace

TEST_F(RectTransformApiTest, InsetAndSizeFromEachParentEdge)
{
    struct Case
    {
        Edge edge;
        Vector2 anchor;         // on the edge's axis; the other stays 0.5
        Vector2 anchoredPosition;
    };
    const Case cases[] = {
        {Edge::Top, Vector2(0.5f, 1.0f), Vector2(0.0f, -35.0f)},
        {Edge::Bottom, Vector2(0.5f, 0.0f), Vector2(0.0f, 35.0f)},
        {Edge::Left, Vector2(0.0f, 0.5f), Vector2(35.0f, 0.0f)},
        {Edge::Right, Vector2(1.0f, 0.5f), Vector2(-35.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.edge));
        m_Child->set_anchorMin(Vector2(0.5f, 0.5f));
        m_Child->set_anchorMax(Vector2(0.5f, 0.5f));
        m_Child->set_pivot(Vector2(0.5f, 0.5f));
        m_Child->set_sizeDelta(Vector2(20.0f, 20.0f));
        m_Child->set_anchoredPosition(Vector2(0.0f, 0.0f));
        m_Child->SetInsetAndSizeFromParentEdge(c.edge, 10.0f, 50.0f);
        EXPECT_TRUE(Same(c.anchor, m_Child->get_anchorMin()));
        EXPECT_TRUE(Same(c.anchor, m_Child->get_anchorMax()));
        const bool vertical = c.edge == Edge::Top || c.edge == Edge::Bottom;
        EXPECT_TRUE(Same(vertical ? Vector2(20.0f, 50.0f) : Vector2(50.0f, 20.0f), m_Child->get_sizeDelta()));
        EXPECT_TRUE(Same(c.anchoredPosition, m_Child->get_anchoredPosition()));
    }
}

TEST_F(RectTransformApiTest, SizeWithCurrentAnchorsAgainstTheParent)
{
    // A rect parent (100 wide by default) and a child stretched over 0.25-0.75.
    m_Child->set_anchorMin(Vector2(0.25f, 0.0f));
    m_Child->set_anchorMax(Vector2(0.75f, 1.0f));
    EXPECT_EQ(100.0f, m_Child->GetParentSize().x);
    m_Child->SetSizeWithCurrentAnchors(Axis::Horizontal, 80.0f);
    EXPECT_EQ(30.0f, m_Child->get_sizeDelta().x);

    // Under a plain transform the parent's size is (0, 0).
    GameObject* plain = MakeGameObject("Plain");
    m_Roots.push_back(plain);
    ScriptRect* loose = MakeRect("Loose", nullptr);
    loose->SetParent(Wrap<BrumeEngine::Transform>(plain->QueryTransform()), false);
    m_Roots.pop_back(); // destroyed with its parent
    EXPECT_TRUE(Same(Vector2(0.0f, 0.0f), loose->GetParentSize()));
    loose->SetSizeWithCurrentAnchors(Axis::Vertical, 42.0f);
    EXPECT_EQ(42.0f, loose->get_sizeDelta().y);

    const Vector2 before = m_Child->get_sizeDelta();
    EXPECT_EQ("IndexOutOfRangeException",
              RaisedBy([&] { m_Child->SetSizeWithCurrentAnchors(static_cast<Axis>(2), 5.0f); }).className);
    EXPECT_TRUE(Same(before, m_Child->get_sizeDelta()));
}

TEST_F(RectTransformApiTest, OffsetsMoveOneEdgeAndKeepTheOther)
{
    m_Child->set_pivot(Vector2(0.25f, 0.5f));
    m_Child->set_sizeDelta(Vector2(40.0f, 20.0f));
    m_Child->set_anchoredPosition(Vector2(10.0f, 0.0f));
    EXPECT_TRUE(Same(Vector2(0.0f, -10.0f), m_Child->get_offsetMin()));
    EXPECT_TRUE(Same(Vector2(40.0f, 10.0f), m_Child->get_offsetMax()));

    m_Child->set_offsetMin(Vector2(-8.0f, -10.0f));
    EXPECT_TRUE(Same(Vector2(-8.0f, -10.0f), m_Child->get_offsetMin()));
    EXPECT_TRUE(Same(Vector2(40.0f, 10.0f), m_Child->get_offsetMax()));
    m_Child->set_offsetMax(Vector2(60.0f, 10.0f));
    EXPECT_TRUE(Same(Vector2(-8.0f, -10.0f), m_Child->get_offsetMin()));
    EXPECT_TRUE(Same(Vector2(60.0f, 10.0f), m_Child->get_offsetMax()));

    m_Child->set_anchoredPosition3D(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(Same(Vector2(1.0f, 2.0f), m_Child->get_anchoredPosition()));
    EXPECT_EQ(3.0f, m_Child->get_localPosition().z);
}

TEST_F(RectTransformApiTest, CornersClockwiseAndShortArraysRefused)
{
    sys::Ref<sys::Array> corners = sys::Array::New(sys::ValueClass<Vector3>::Get(), 5);
    Vector3* out = static_cast<Vector3*>(corners->Data());
    out[4] = Vector3(9.0f, 9.0f, 9.0f);
    m_Parent->GetLocalCorners(corners.Get());
    EXPECT_TRUE(out[0].Equals(Vector3(-50.0f, -50.0f, 0.0f)));
    EXPECT_TRUE(out[1].Equals(Vector3(-50.0f, 50.0f, 0.0f)));
    EXPECT_TRUE(out[2].Equals(Vector3(50.0f, 50.0f, 0.0f)));
    EXPECT_TRUE(out[3].Equals(Vector3(50.0f, -50.0f, 0.0f)));
    EXPECT_TRUE(out[4].Equals(Vector3(9.0f, 9.0f, 9.0f)));

    m_Parent->set_position(Vector3(100.0f, 0.0f, 5.0f));
    m_Parent->GetWorldCorners(corners.Get());
    EXPECT_TRUE(out[0].Equals(Vector3(50.0f, -50.0f, 5.0f)));
    EXPECT_TRUE(out[2].Equals(Vector3(150.0f, 50.0f, 5.0f)));

    sys::Ref<sys::Array> shortArray = sys::Array::New(sys::ValueClass<Vector3>::Get(), 3);
    LogCapture log;
    m_Parent->GetWorldCorners(shortArray.Get());
    m_Parent->GetLocalCorners(nullptr);
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ(LogType::Error, log.Records()[0].type);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(static_cast<Vector3*>(shortArray->Data())[i].Equals(Vector3(0.0f, 0.0f, 0.0f)));
}

TEST_F(RectTransformApiTest, DrivenPropertiesReachListenersInOrder)
{
    ScriptRect::SendReapplyDrivenProperties(m_Child); // nobody listens: nothing
    sys::Ref<DrivenListener> a = sys::New<DrivenListener>();
    sys::Ref<DrivenListener> b = sys::New<DrivenListener>();
    a->name = "a";
    b->name = "b";
    sys::ScriptMethod* reapply = DrivenListener::StaticClass()->FindMethod("Reapply");
    sys::Ref<sys::Delegate> first = sys::Delegate::Create(a.Get(), reapply);
    sys::Ref<sys::Delegate> second = sys::Delegate::Create(b.Get(), reapply);
    ScriptRect::add_reapplyDrivenProperties(first.Get());
    ScriptRect::add_reapplyDrivenProperties(second.Get());
    ScriptRect::SendReapplyDrivenProperties(m_Child);
    ScriptRect::remove_reapplyDrivenProperties(first.Get());
    ScriptRect::SendReapplyDrivenProperties(nullptr);
    ScriptRect::remove_reapplyDrivenProperties(second.Get());
    ScriptRect::SendReapplyDrivenProperties(m_Child);
    EXPECT_EQ((std::vector<std::string>{"a:rect", "b:rect", "b:null"}), Driven());
}
