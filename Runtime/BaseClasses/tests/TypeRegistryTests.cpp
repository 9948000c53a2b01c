#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
TypeRecord MakeRecord(const TypeRecord* base, const char* name, int32_t classID, bool isAbstract = false)
{
    return TypeRecord{base, nullptr, name, "", "Test", classID, 8, kUndefinedRuntimeTypeIndex, 0,
                      static_cast<uint8_t>(isAbstract), 0, {0, 0}, nullptr, 0};
}

// A private registry over its own records, so numbering can be checked
// without disturbing the process-wide one.
struct LocalTree
{
    TypeRecord root{}, zeta{}, alpha{}, mid{}, alphaB{}, alphaA{}, loose{};
    RuntimeTypeArray types{};
    TypeRegistry registry{&types};

    LocalTree()
    {
        // Registered out of name order, children before their base.
        Register(&alphaB, MakeRecord(&alpha, "AlphaB", 5));
        Register(&zeta, MakeRecord(&root, "Zeta", 1));
        Register(&alpha, MakeRecord(&root, "Alpha", 2, true));
        Register(&root, MakeRecord(nullptr, "Object", 0, true));
        Register(&mid, MakeRecord(&root, "Mid", 3));
        Register(&alphaA, MakeRecord(&alpha, "AlphaA", 4));
        Register(&loose, MakeRecord(nullptr, "int", 100000));
        registry.InitializeAllTypes();
    }
    void Register(TypeRecord* record, const TypeRecord& init)
    {
        registry.Insert(TypeRegistrationDescriptor{init, record, nullptr, nullptr, nullptr});
    }
};

TEST(TypeRegistry, NumbersClassesInPreOrderWithChildrenByName)
{
    LocalTree t;
    // Object, Alpha, AlphaA, AlphaB, Mid, Zeta, then the non-object type.
    struct Row
    {
        const TypeRecord* record;
        uint32_t index;
        uint32_t descendants;
    };
    const Row rows[] = {{&t.root, 0, 6}, {&t.alpha, 1, 3}, {&t.alphaA, 2, 1}, {&t.alphaB, 3, 1},
                        {&t.mid, 4, 1},  {&t.zeta, 5, 1},  {&t.loose, 6, 1}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.record->className);
        EXPECT_EQ(row.index, row.record->runtimeTypeIndex);
        EXPECT_EQ(row.descendants, row.record->descendantCount);
        EXPECT_EQ(row.record, t.types.types[row.index]);
    }
    EXPECT_EQ(7u, t.types.count);
}

TEST(TypeRegistry, DerivationIsOneRangeTest)
{
    LocalTree t;
    EXPECT_TRUE(t.alphaA.IsDerivedFrom(&t.alpha));
    EXPECT_TRUE(t.alphaA.IsDerivedFrom(&t.root));
    EXPECT_TRUE(t.alpha.IsDerivedFrom(&t.alpha));
    EXPECT_FALSE(t.mid.IsDerivedFrom(&t.alpha));
    // Below the range: the unsigned subtraction wraps.
    EXPECT_FALSE(t.root.IsDerivedFrom(&t.alpha));
    EXPECT_FALSE(t.loose.IsDerivedFrom(&t.root));
}

TEST(TypeRegistry, FindAllDerivedClassesCanSkipAbstract)
{
    LocalTree t;
    std::vector<const TypeRecord*> all, concrete;
    t.registry.FindAllDerivedClasses(&t.alpha, all, false);
    t.registry.FindAllDerivedClasses(&t.alpha, concrete, true);
    EXPECT_EQ((std::vector<const TypeRecord*>{&t.alpha, &t.alphaA, &t.alphaB}), all);
    EXPECT_EQ((std::vector<const TypeRecord*>{&t.alphaA, &t.alphaB}), concrete);
}

TEST(TypeRegistry, ClassIdClashLogsOnceAndLaterClassWins)
{
    LocalTree t;
    TypeRecord clash{};
    LogCapture log;
    t.Register(&clash, MakeRecord(&t.root, "Clash", 3));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("ClassID 3 (Clash) conflicts with that of another class (Mid). Please resolve the conflict.",
              log.Records()[0].message);
    EXPECT_EQ(&clash, t.registry.FindByClassId(3));
    EXPECT_EQ(&clash, t.registry.FindByName("Clash"));
}

TEST(TypeRegistry, NameLookups)
{
    TypeRegistry& registry = *TypeRegistry::Get();
    EXPECT_EQ(&EditorExtension::s_TypeRecord, registry.FindByName("EditorExtension"));
    EXPECT_EQ(nullptr, registry.FindByName("editorextension"));
    EXPECT_EQ(&EditorExtension::s_TypeRecord, registry.FindByName("editorextension", true));
    EXPECT_EQ(nullptr, registry.FindByName("NoSuchClass", true));
    EXPECT_EQ(&Object::s_TypeRecord, registry.FindByClassId(0));
    EXPECT_EQ(nullptr, registry.FindByClassId(424242));
}

TEST(TypeRegistry, ProcessWideTreeStartsAtObject)
{
    const RuntimeTypeArray& types = TypeRegistry::GetRuntimeTypes();
    EXPECT_EQ(0u, Object::s_TypeRecord.runtimeTypeIndex);
    uint32_t objectClasses = 0;
    for (uint32_t i = 0; i < types.count; ++i)
    {
        const TypeRecord* t = types.types[i];
        EXPECT_EQ(i, t->runtimeTypeIndex);
        bool isObjectClass = t->classID < 100000;
        objectClasses += isObjectClass ? 1 : 0;
        EXPECT_EQ(isObjectClass, t->IsDerivedFrom(&Object::s_TypeRecord)) << t->className;
    }
    EXPECT_EQ(objectClasses, Object::s_TypeRecord.descendantCount);
    EXPECT_TRUE(NonObjectTypes::Int.runtimeTypeIndex >= Object::s_TypeRecord.descendantCount);
    EXPECT_EQ(std::string("int"), NonObjectTypes::Int.className);
    EXPECT_EQ(std::string("undefined"), NonObjectTypes::Int.module);
    // Siblings in name order.
    EXPECT_LT(TestObject::s_TypeRecord.runtimeTypeIndex, TestObjectChild::s_TypeRecord.runtimeTypeIndex);
    EXPECT_LT(GlobalGameManager::s_TypeRecord.runtimeTypeIndex, LevelGameManager::s_TypeRecord.runtimeTypeIndex);
}

// Registered from a static initialiser, before the process-wide registry
// exists: it must still be in it once the engine is up.
TypeRecord g_EarlyNonObjectType;
const bool g_EarlyNonObjectTypeRegistered = [] {
    TypeRegistry::RegisterNonObjectType(100900, &g_EarlyNonObjectType, "EarlyNonObjectType", "Test");
    return true;
}();

TEST(TypeRegistry, NonObjectTypeRegisteredBeforeStartUpIsKept)
{
    ASSERT_TRUE(g_EarlyNonObjectTypeRegistered);
    TypeRegistry& registry = *TypeRegistry::Get();
    EXPECT_EQ(&g_EarlyNonObjectType, registry.FindByClassId(100900));
    EXPECT_EQ(&g_EarlyNonObjectType, registry.FindByName("EarlyNonObjectType"));
    EXPECT_EQ(std::string("undefined"), g_EarlyNonObjectType.module);
    EXPECT_EQ(std::string("Test"), g_EarlyNonObjectType.classNamespace);
    EXPECT_EQ(&g_EarlyNonObjectType, GetTypeRecordByRuntimeIndex(g_EarlyNonObjectType.runtimeTypeIndex));
    EXPECT_FALSE(g_EarlyNonObjectType.IsDerivedFrom(&Object::s_TypeRecord));
}

TEST(TypeRegistry, PlaceholderIsSharedAndMarked)
{
    TypeRegistry& registry = *TypeRegistry::Get();
    std::vector<const TypeRecord*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = registry.GetUnregisteredPlaceholder(777001); });
    for (std::thread& thread : threads)
        thread.join();
    const TypeRecord* placeholder = registry.GetUnregisteredPlaceholder(777001);
    for (const TypeRecord* t : seen)
        EXPECT_EQ(placeholder, t);
    EXPECT_EQ(std::string("[UNREGISTERED]"), placeholder->className);
    EXPECT_EQ(-1, placeholder->size);
    EXPECT_EQ(777001, placeholder->classID);
    EXPECT_EQ(kUndefinedRuntimeTypeIndex, placeholder->runtimeTypeIndex);
    EXPECT_NE(placeholder, registry.GetUnregisteredPlaceholder(777002));
}

std::vector<int> g_CallbackOrder;
void InitA() { g_CallbackOrder.push_back(1); }
void InitB() { g_CallbackOrder.push_back(2); }
void CleanupA() { g_CallbackOrder.push_back(-1); }
void CleanupB() { g_CallbackOrder.push_back(-2); }

TEST(TypeRegistry, ClassCallbacksRunByClassIdAndCleanupInReverse)
{
    TypeRecord a{}, b{}, root{};
    RuntimeTypeArray types{};
    TypeRegistry registry(&types);
    registry.Insert({MakeRecord(nullptr, "Object", 0), &root, nullptr, nullptr, nullptr});
    registry.Insert({MakeRecord(&root, "B", 20), &b, InitB, nullptr, CleanupB});
    registry.Insert({MakeRecord(&root, "A", 10), &a, InitA, nullptr, CleanupA});
    g_CallbackOrder.clear();
    registry.CallInitializeClass();
    registry.CallPostInitializeClass();
    registry.CallCleanupClass();
    EXPECT_EQ((std::vector<int>{1, 2, -2, -1}), g_CallbackOrder);
}
}
