#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "game/core/generic/Singleton.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace
{
int g_CountedMade = 0;
class Counted : public game::Singleton<Counted>
{
public:
    Counted() { ++g_CountedMade; }
    int value = 7;
};

class Other : public game::Singleton<Other>
{
public:
    int value = 0;
};

int g_FlakyTries = 0;
class Flaky : public game::Singleton<Flaky>
{
public:
    Flaky()
    {
        if (++g_FlakyTries == 1)
            throw std::runtime_error("first construction fails");
    }
};

int g_ReentrantTries = 0;
class Reentrant : public game::Singleton<Reentrant>
{
public:
    Reentrant()
    {
        ++g_ReentrantTries;
        game::Singleton<Reentrant>::get_Instance();
    }
};

// Reading another manager from a constructor is no re-entry.
class Outer : public game::Singleton<Outer>
{
public:
    Outer() : other(game::Singleton<Other>::get_Instance()) {}
    Other* other;
};

int g_NeverMade = 0;
class NeverRead : public game::Singleton<NeverRead>
{
public:
    NeverRead() { ++g_NeverMade; }
};

// Managers may be scripting objects; those stay counted for good.
class ScriptManager : public sys::Object, public game::Singleton<ScriptManager>
{
    BRUME_SCRIPT_CLASS(ScriptManager, sys::Object)
public:
    int32_t value = 11;
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(ScriptManager, "GameGenericTests.dll", "", [](sys::ClassBuilder<ScriptManager>&) {})

TEST(Singleton, ConstructsOncePerTypeAndKeepsDistinctSlots)
{
    EXPECT_EQ(g_CountedMade, 0);
    Counted* first = Counted::get_Instance();
    Counted* second = Counted::get_Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(g_CountedMade, 1);
    EXPECT_NE(static_cast<void*>(Counted::get_Instance()), static_cast<void*>(Other::get_Instance()));
    EXPECT_EQ(g_NeverMade, 0);
}

TEST(Singleton, ThrowingConstructorStoresNothingAndRunsAgain)
{
    EXPECT_THROW(Flaky::get_Instance(), std::runtime_error);
    EXPECT_EQ(g_FlakyTries, 1);
    Flaky* made = Flaky::get_Instance();
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(g_FlakyTries, 2);
    EXPECT_EQ(Flaky::get_Instance(), made);
    EXPECT_EQ(g_FlakyTries, 2);
}

TEST(Singleton, ConstructorReadingItsOwnAccessorIsRefused)
{
    for (int attempt = 1; attempt <= 2; ++attempt)
    {
        SCOPED_TRACE(attempt);
        try
        {
            Reentrant::get_Instance();
            FAIL() << "re-entry was not refused";
        }
        catch (const sys::ScriptException& e)
        {
            sys::Object* raised = e.Get();
            ASSERT_NE(raised, nullptr);
            EXPECT_TRUE(raised->IsInstanceOf(sys::InvalidOperationException::StaticClass()));
            sys::String* message = static_cast<sys::Exception*>(raised)->get_Message();
            ASSERT_NE(message, nullptr);
            std::u16string text(message->Chars(), message->Length());
            EXPECT_NE(text.find(u"Reentrant"), std::u16string::npos);
        }
        // Nothing was stored: each read tries one construction and stops.
        EXPECT_EQ(g_ReentrantTries, attempt);
    }
    EXPECT_NE(Outer::get_Instance()->other, nullptr);
    EXPECT_EQ(Outer::get_Instance()->other, Other::get_Instance());
}

TEST(Singleton, ScriptingObjectManagerOutlivesSafePoints)
{
    ScriptManager* manager = ScriptManager::get_Instance();
    EXPECT_EQ(manager->GetRefCount(), 1u);
    sys::RuntimeCollectPending();
    EXPECT_EQ(ScriptManager::get_Instance(), manager);
    EXPECT_EQ(manager->value, 11);
}
