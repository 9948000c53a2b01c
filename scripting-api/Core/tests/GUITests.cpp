// GUIStyle, its normal state, GUIContent and GUI.Label over the immediate-mode
// GUI module's native records and its label seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/IMGUI/GUILabel.h"
#include "Modules/IMGUI/RectOffsetBindings.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/GUI.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;
namespace BE = BrumeEngine;

namespace
{
struct Label
{
    float x, y, width, height;
    std::string text;
    ::GUIStyle style;
};
std::vector<Label> g_Labels;

void Collect(float x, float y, float width, float height, const char* text, const ::GUIStyle& style)
{
    g_Labels.push_back(Label{x, y, width, height, text, style});
}

class GUITest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingApi();
        RegisterIMGUIBindings();
        g_Labels.clear();
        SetGUILabelObserver(&Collect);
    }
    void TearDown() override
    {
        SetGUILabelObserver(nullptr);
        sys::RuntimeCollectPending();
    }
};
} // namespace

TEST_F(GUITest, ALabelReachesTheSeamWithItsRectangleTextAndStyle)
{
    sys::Ref<BE::GUIStyle> style = sys::New<BE::GUIStyle>();
    style->set_alignment(2);
    style->set_fontSize(27);
    style->set_fontStyle(1);
    BE::GUIStyleState* normal = style->get_normal();
    EXPECT_EQ(normal, style->get_normal()); // made once
    normal->set_textColor(BE::Color(1.0f, 0.5f, 0.25f, 1.0f));

    BE::GUI::Label(BE::Rect(10.0f, 20.0f, 300.0f, 40.0f), sys::String::NewUTF8("33.3 ms"), style.Get());
    // Text labels share one temporary content: it holds the last text.
    BE::GUI::Label(BE::Rect(), sys::String::NewUTF8("second"), style.Get());
    EXPECT_EQ("second", Text(BE::GUIContent::Temp(sys::String::NewUTF8("second"))->get_text()));
    BE::GUI::Label(BE::Rect(), sys::New<BE::GUIContent>(nullptr).Get(), style.Get());

    ASSERT_EQ(3u, g_Labels.size());
    const Label& first = g_Labels[0];
    EXPECT_EQ("33.3 ms", first.text);
    EXPECT_EQ(10.0f, first.x);
    EXPECT_EQ(20.0f, first.y);
    EXPECT_EQ(300.0f, first.width);
    EXPECT_EQ(40.0f, first.height);
    EXPECT_EQ(2, first.style.alignment);
    EXPECT_EQ(27, first.style.fontSize);
    EXPECT_EQ(1, first.style.fontStyle);
    EXPECT_EQ(0.5f, first.style.normal.textColor[1]);
    EXPECT_EQ(0.25f, first.style.normal.textColor[2]);
    EXPECT_EQ("second", g_Labels[1].text);
    EXPECT_EQ("", g_Labels[2].text); // a content without text

    EXPECT_EQ("style", RaisedBy([] { BE::GUI::Label(BE::Rect(), sys::String::NewUTF8("x"), nullptr); }).parameter);
    EXPECT_EQ("content", RaisedBy([&] { BE::GUI::Label(BE::Rect(), static_cast<BE::GUIContent*>(nullptr), style.Get()); })
                             .parameter);
    EXPECT_EQ(3u, g_Labels.size());
}

TEST_F(GUITest, AStateKeptAfterItsStyleRaisesAndOwnStatesAreFreed)
{
    sys::Ref<BE::GUIStyleState> kept;
    {
        sys::Ref<BE::GUIStyle> style = sys::New<BE::GUIStyle>();
        kept = style->get_normal();
    }
    sys::RuntimeCollectPending();
    // The style's record is gone: the state raises rather than writing to it.
    Raised raised = RaisedBy([&] { kept->set_textColor(BE::Color::get_white()); });
    EXPECT_EQ("ArgumentNullException", raised.className);
    EXPECT_EQ("_brume_self", raised.parameter);
    kept = nullptr;

    // A state of its own keeps its record until it is finalized (the leak
    // checker sees one that is not freed).
    sys::Ref<BE::GUIStyleState> own = sys::New<BE::GUIStyleState>();
    ASSERT_NE(0, own->m_Ptr);
    own->set_textColor(BE::Color::get_white());
    EXPECT_EQ(1.0f, reinterpret_cast<const ::GUIStyleState*>(own->m_Ptr)->textColor[0]);
    own = nullptr;
    sys::RuntimeCollectPending();
}
