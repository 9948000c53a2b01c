// Component queries by scripting type: native types, script classes and
// interfaces, over the game object, its children or its parents, into new
// arrays or a caller's list.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/tests/ScriptComponentFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingComponentQuery.h"
#include "Runtime/Transform/Transform.h"
#include "platform/scripting-runtime/ScriptBuilder.h"

using namespace sctests;

namespace
{
class IMarked : public sys::Object
{
    BRUME_SCRIPT_CLASS(IMarked, sys::Object)
};
// A native component whose wrapper class implements the interface.
class MarkedProbe : public Brume::Component
{
public:
    using Brume::Component::Component;
    BRUME_DECLARE_OBJECT_CLASS
};
class MarkedProbeWrapper : public ComponentWrapper
{
    BRUME_SCRIPT_CLASS(MarkedProbeWrapper, ComponentWrapper)
};
class QueryBase : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(QueryBase, MonoBehaviourWrapper)
};
class QueryDerived : public QueryBase
{
    BRUME_SCRIPT_CLASS(QueryDerived, QueryBase)
};

std::vector<Object*> Natives(ScriptingArrayPtr array)
{
    std::vector<Object*> out;
    for (uintptr_t i = 0; array != nullptr && i < ScriptingArrayLength(array); ++i)
        out.push_back(static_cast<Object*>(ScriptingObjectGetCachedPtr(ScriptingArrayGetRef(array, i))));
    return out;
}

Object* Native(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? static_cast<Object*>(ScriptingObjectGetCachedPtr(wrapper)) : nullptr;
}

// root (QueryBase)
//   a (QueryDerived)
//   b, inactive (QueryDerived)
//     c, own flag set (QueryBase)
class ComponentQueries : public ScriptWorld
{
protected:
    void SetUp() override
    {
        ScriptWorld::SetUp();
        m_Root = MakeObject("root");
        m_A = MakeObject("a", true, m_Root);
        m_B = MakeObject("b", false, m_Root);
        m_C = MakeObject("c", true, m_B);
        m_RootBase = AddScript(*m_Root, QueryBase::StaticClass());
        m_ADerived = AddScript(*m_A, QueryDerived::StaticClass());
        m_BDerived = AddScript(*m_B, QueryDerived::StaticClass());
        m_CBase = AddScript(*m_C, QueryBase::StaticClass());
    }

    ScriptingObjectPtr Run(GameObject& go, sys::ScriptClass* klass, bool recursive, bool single, bool includeInactive,
                           int32_t direction, ScriptingObjectPtr list = nullptr)
    {
        ScriptingComponentQueryRecord query;
        query.gameObject = &go;
        query.type = ScriptingClassGetSystemType(klass);
        query.resultList = list;
        query.recursive = recursive;
        query.single = single;
        query.includeInactive = includeInactive;
        query.direction = direction;
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr result = ScriptingComponentQuery(query, &exception);
        EXPECT_EQ(nullptr, exception);
        return result;
    }
    std::vector<Object*> All(GameObject& go, sys::ScriptClass* klass, bool includeInactive, int32_t direction = 0)
    {
        return Natives(reinterpret_cast<ScriptingArrayPtr>(Run(go, klass, true, false, includeInactive, direction)));
    }

    GameObject* m_Root = nullptr;
    GameObject* m_A = nullptr;
    GameObject* m_B = nullptr;
    GameObject* m_C = nullptr;
    MonoBehaviour* m_RootBase = nullptr;
    MonoBehaviour* m_ADerived = nullptr;
    MonoBehaviour* m_BDerived = nullptr;
    MonoBehaviour* m_CBase = nullptr;
};

TEST_F(ComponentQueries, ChildrenDepthFirstSkippingInactiveBranchesUnlessAsked)
{
    using V = std::vector<Object*>;
    EXPECT_EQ((V{m_RootBase, m_ADerived}), All(*m_Root, QueryBase::StaticClass(), false));
    EXPECT_EQ((V{m_RootBase, m_ADerived, m_BDerived, m_CBase}), All(*m_Root, QueryBase::StaticClass(), true));
    // A derived class matches a query for its base, not the other way round.
    EXPECT_EQ((V{m_ADerived, m_BDerived}), All(*m_Root, QueryDerived::StaticClass(), true));
    // An inactive start is searched itself, and its children whose own flag is set.
    EXPECT_EQ((V{m_BDerived, m_CBase}), All(*m_B, QueryBase::StaticClass(), false));
    EXPECT_EQ(m_BDerived, Native(Run(*m_B, QueryBase::StaticClass(), true, true, false, 0)));
    EXPECT_EQ(m_CBase, Native(Run(*m_C, QueryBase::StaticClass(), false, true, false, 0)));
    EXPECT_EQ(nullptr, Run(*m_C, QueryDerived::StaticClass(), false, true, true, 0));
}

TEST_F(ComponentQueries, ParentsUpToTheRootSkippingInactiveOnesUnlessAsked)
{
    using V = std::vector<Object*>;
    // c and b are inactive in the hierarchy.
    EXPECT_EQ((V{m_RootBase}), All(*m_C, QueryBase::StaticClass(), false, 1));
    EXPECT_EQ((V{m_CBase, m_BDerived, m_RootBase}), All(*m_C, QueryBase::StaticClass(), true, 1));
    EXPECT_EQ(m_RootBase, Native(Run(*m_C, QueryBase::StaticClass(), true, true, false, 1)));
    EXPECT_EQ(m_BDerived, Native(Run(*m_C, QueryDerived::StaticClass(), true, true, true, 1)));
}

TEST_F(ComponentQueries, NativeTypesAndInterfacesOfScriptsAndNativeWrappers)
{
    using V = std::vector<Object*>;
    core::string error;
    Brume::Component* rootProbe = AddComponent(*m_Root, TypeOf<MarkedProbe>(), nullptr, &error);
    Brume::Component* aProbe = AddComponent(*m_A, TypeOf<MarkedProbe>(), nullptr, &error);
    ASSERT_NE(nullptr, rootProbe);
    ASSERT_NE(nullptr, aProbe);
    EXPECT_EQ((V{rootProbe, aProbe}), All(*m_Root, MarkedProbeWrapper::StaticClass(), false));
    EXPECT_EQ(aProbe, Native(ScriptingGetComponentFastPath(*m_A, ScriptingClassGetSystemType(
                                                                     MarkedProbeWrapper::StaticClass()))));
    // The probe's wrapper class implements the interface; so does QueryDerived.
    EXPECT_EQ((V{rootProbe, m_ADerived, aProbe}), All(*m_Root, IMarked::StaticClass(), false));
    EXPECT_EQ(m_ADerived, Native(Run(*m_A, IMarked::StaticClass(), false, true, false, 0)));
}

TEST_F(ComponentQueries, ACallersListIsFilledAndItsArrayKeptWhenLongEnough)
{
    sys::Ref<sys::List> list = sys::New<sys::List>();
    list->m_Items = ScriptingNewArray(ComponentWrapper::StaticClass(), sizeof(void*), 8);
    ScriptingArrayPtr items = list->m_Items.Get();
    list->m_Version = 5;
    EXPECT_EQ(nullptr, Run(*m_Root, QueryBase::StaticClass(), true, false, true, 0, list.Get()));
    EXPECT_EQ(items, list->m_Items.Get());
    EXPECT_EQ(4, list->m_Size);
    EXPECT_EQ(6, list->m_Version);
    EXPECT_EQ(m_CBase, Native(ScriptingArrayGetRef(items, 3)));

    // Too short: a new array of exactly the result's length.
    list->m_Items = ScriptingNewArray(ComponentWrapper::StaticClass(), sizeof(void*), 1);
    Run(*m_Root, QueryBase::StaticClass(), true, false, false, 0, list.Get());
    EXPECT_EQ(2u, ScriptingArrayLength(list->m_Items.Get()));
    EXPECT_EQ(2, list->m_Size);
    EXPECT_EQ((std::vector<Object*>{m_RootBase, m_ADerived}), Natives(list->m_Items.Get()));
}

TEST_F(ComponentQueries, ANullTypeIsAnArgumentError)
{
    ScriptingComponentQueryRecord query;
    query.gameObject = m_Root;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(nullptr, ScriptingComponentQuery(query, &exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_STREQ("ArgumentException", ScriptingClassGetName(ScriptingObjectGetClass(exception)));
}
} // namespace

BRUME_SCRIPT_CLASS_IMPL(IMarked, "Game.dll", "", [](sys::ClassBuilder<IMarked>& c) {
    c.Flags(sys::kClassInterface | sys::kClassAbstract);
})
BRUME_IMPLEMENT_OBJECT_CLASS(MarkedProbe, &Brume::Component::s_TypeRecord, "MarkedProbe", "", 91500, false, nullptr,
                             nullptr, nullptr)
BRUME_SCRIPT_CLASS_IMPL(MarkedProbeWrapper, "BrumeEngine.CoreModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<MarkedProbeWrapper>& c) {
                            c.Name("MarkedProbe").Implements(IMarked::StaticClass());
                        })
BRUME_SCRIPT_CLASS_IMPL(QueryBase, "Game.dll", "", [](sys::ClassBuilder<QueryBase>&) {})
BRUME_SCRIPT_CLASS_IMPL(QueryDerived, "Game.dll", "", [](sys::ClassBuilder<QueryDerived>& c) {
    c.Implements(IMarked::StaticClass());
})
