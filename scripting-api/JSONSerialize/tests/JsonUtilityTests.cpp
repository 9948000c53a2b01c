// JsonUtility's checks in front of the JSON module's calls.
#include <gtest/gtest.h>

#include "Modules/JSONSerialize/JsonSerialization.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"
#include "scripting-api/JSONSerialize/JsonUtility.h"

using namespace scriptapitests;
namespace BE = BrumeEngine;

namespace
{
class Score : public sys::Object
{
    BRUME_SCRIPT_CLASS(Score, sys::Object)
public:
    int32_t runs = 0;
};
class AbstractScore : public sys::Object
{
    BRUME_SCRIPT_CLASS(AbstractScore, sys::Object)
};

sys::String* S(const char* text)
{
    return sys::String::NewUTF8(text);
}

class JsonUtilityTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingApi();
        RegisterJsonUtilityBindings();
    }
    void TearDown() override { sys::RuntimeCollectPending(); }
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(Score, "Tests.dll", "", [](sys::ClassBuilder<Score>& c) { c.Field("runs", &Score::runs); })
BRUME_SCRIPT_CLASS_IMPL(AbstractScore, "Tests.dll", "",
                        [](sys::ClassBuilder<AbstractScore>& c) { c.Flags(sys::kClassAbstract); })

TEST_F(JsonUtilityTest, ReadsAndWritesThroughTheRegisteredCalls)
{
    sys::Ref<Score> score = BE::JsonUtility::FromJson<Score>(S("{\"runs\":7}"));
    ASSERT_NE(score.Get(), nullptr);
    EXPECT_EQ(score->runs, 7);
    EXPECT_EQ(Text(BE::JsonUtility::ToJson(score.Get())), "{\"runs\":7}");
    EXPECT_EQ(Text(BE::JsonUtility::ToJson(nullptr)), "");
    // A parse error comes back from the engine as ArgumentException.
    EXPECT_EQ(RaisedBy([] { BE::JsonUtility::FromJson<Score>(S("{\"runs\":")); }).className, "ArgumentException");
}

TEST_F(JsonUtilityTest, ChecksComeBeforeTheEngineCall)
{
    struct Case
    {
        const char* name;
        sys::String* text;
        sys::TypeObject* type;
        const char* raised; // "" when the result is null
        const char* parameter;
    };
    const Case cases[] = {
        {"empty text, null type", S(""), nullptr, "", ""},
        {"null text, null type", nullptr, nullptr, "", ""},
        {"null type", S("{}"), nullptr, "ArgumentNullException", "type"},
        {"abstract type", S("{}"), sys::TypeObject::For(AbstractScore::StaticClass()), "ArgumentException", ""},
        {"engine type", S("{}"), sys::TypeObject::For(BE::GameObject::StaticClass()), "ArgumentException", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sys::Object* result = nullptr;
        const Raised raised = RaisedBy([&] { result = BE::JsonUtility::FromJson(c.text, c.type); });
        EXPECT_EQ(raised.className, c.raised);
        EXPECT_EQ(raised.parameter, c.parameter);
        EXPECT_EQ(result, nullptr);
    }

    // Engine objects other than script components and scriptable objects
    // are refused for writing.
    GameObject* native = MakeGameObject("Json");
    EXPECT_EQ(RaisedBy([&] { BE::JsonUtility::ToJson(Wrap<BE::GameObject>(native)); }).className,
              "ArgumentException");
    BE::Object::DestroyImmediate(Wrap<BE::GameObject>(native));
}
