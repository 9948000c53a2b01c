#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GenericPropertyBinding.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
struct Target
{
    float values[3] = {1.5f, 2.5f, 3.5f};
};

template<int I>
float Get(void* t, const BoundCurve&)
{
    return static_cast<Target*>(t)->values[I];
}

template<int I>
void Set(void* t, const BoundCurve&, float v)
{
    static_cast<Target*>(t)->values[I] = v;
}

TypeRecord g_FloatType{};
TypeRecord g_BoolType{};

class GenericPropertyBindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        binding.RegisterProperty("m_Intensity", &g_FloatType, Get<0>, Set<0>, 0);
        binding.RegisterProperty("m_Range", &g_FloatType, Get<1>, Set<1>, 7);
        binding.RegisterProperty("m_DrawHalo", &g_BoolType, Get<2>, Set<2>, 0);
    }
    // Resolves and binds a name the way the animation system does.
    bool Bind(const char* name, bool objectReference, BoundCurve& bound, const TypeRecord*& type)
    {
        GenericBinding generic;
        generic.isPPtrCurve = objectReference ? 1 : 0;
        if (!binding.ResolveAttribute(name, objectReference, generic))
            return false;
        bound.binding = &binding;
        bound.targetObject = &target;
        type = binding.GetBoundValueType(&target, generic, bound);
        return type != nullptr;
    }
    GenericPropertyBinding binding;
    Target target;
};

TEST_F(GenericPropertyBindingTest, NamesResolveToTheirRegistrationIndex)
{
    struct Row
    {
        const char* name;
        bool objectReference;
        bool bound;
        int index;
        const TypeRecord* type;
    };
    const Row rows[] = {
        {"m_Intensity", false, true, 0, &g_FloatType},
        {"m_Range", false, true, 1, &g_FloatType},
        {"m_DrawHalo", false, true, 2, &g_BoolType},
        // never registered
        {"m_Color.r", false, false, 0, nullptr},
        // an object-reference curve on a float property
        {"m_Range", true, false, 0, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        BoundCurve bound;
        const TypeRecord* type = nullptr;
        EXPECT_EQ(row.bound, Bind(row.name, row.objectReference, bound, type));
        if (!row.bound)
            continue;
        EXPECT_EQ(row.index, bound.propertyIndex);
        EXPECT_EQ(row.type, type);
    }
}

TEST_F(GenericPropertyBindingTest, ResolvedBindingCarriesHashAndFlags)
{
    GenericBinding generic;
    ASSERT_TRUE(binding.ResolveAttribute("m_Range", false, generic));
    EXPECT_EQ(ComputeCRC32("m_Range", std::strlen("m_Range")), generic.attribute);
    EXPECT_EQ(7, generic.isIntCurve);
}

TEST_F(GenericPropertyBindingTest, ReadsAndWritesThroughTheRegisteredFunctions)
{
    BoundCurve bound;
    const TypeRecord* type = nullptr;
    ASSERT_TRUE(Bind("m_Range", false, bound, type));
    EXPECT_EQ(2.5f, binding.ReadFloatValue(bound));
    binding.WriteFloatValue(bound, 9.0f);
    EXPECT_EQ(9.0f, target.values[1]);
    EXPECT_EQ(1.5f, target.values[0]);
}

TEST(GenericPropertyBinding, SameHashResolvesToTheFirstAndExtraPropertiesAreRefused)
{
    GenericPropertyBinding binding;
    LogCapture log;
    for (uint32_t i = 0; i < GenericPropertyBinding::kMaxProperties + 1; ++i)
        binding.RegisterProperty("same", &g_FloatType, Get<0>, Set<0>, static_cast<uint8_t>(i));
    EXPECT_EQ(GenericPropertyBinding::kMaxProperties, binding.GetPropertyCount());
    EXPECT_EQ(1u, log.Count());
    GenericBinding generic;
    ASSERT_TRUE(binding.ResolveAttribute("same", false, generic));
    EXPECT_EQ(0, generic.isIntCurve);
}
}
