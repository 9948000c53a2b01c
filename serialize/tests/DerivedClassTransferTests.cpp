// Classes of this unit derived from the engine's serialized base classes,
// whose Transfer bodies live in other units: every transfer kind must reach
// the base part (optimised builds link only what the base unit emits).
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/GameCode/Behaviour.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/TransferKinds.h"
#include "serialize/TypeTree.h"

namespace
{
class DerivedBehaviour : public Behaviour
{
public:
    explicit DerivedBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
    DECLARE_OBJECT_SERIALIZE()
    int32_t m_Count = 0;
    BRUME_DECLARE_OBJECT_CLASS
};

class DerivedLevelManager : public LevelGameManager
{
public:
    explicit DerivedLevelManager(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    DECLARE_OBJECT_SERIALIZE()
    int32_t m_Count = 0;
    BRUME_DECLARE_OBJECT_CLASS
};

template<class TransferFunction>
void DerivedBehaviour::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    TRANSFER(m_Count);
}

template<class TransferFunction>
void DerivedLevelManager::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    TRANSFER(m_Count);
}
} // namespace

IMPLEMENT_OBJECT_SERIALIZE(DerivedBehaviour)
IMPLEMENT_OBJECT_SERIALIZE(DerivedLevelManager)
BRUME_IMPLEMENT_OBJECT_CLASS(DerivedBehaviour, &Behaviour::s_TypeRecord, "DerivedBehaviour", "", 30010, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(DerivedLevelManager, &LevelGameManager::s_TypeRecord, "DerivedLevelManager", "", 30011, false, nullptr, nullptr, nullptr)

TEST(DerivedClassTransfer, BasePartsOfOtherUnitsTravelWithTheDerivedFields)
{
    DerivedBehaviour* behaviour = NewTestObject<DerivedBehaviour>();
    behaviour->SetEnabled(false);
    behaviour->m_Count = 7;
    DerivedBehaviour* behaviourCopy = NewTestObject<DerivedBehaviour>();
    CopySerialized(*behaviour, *behaviourCopy);
    EXPECT_FALSE(behaviourCopy->GetEnabled());
    EXPECT_EQ(7, behaviourCopy->m_Count);

    TypeTree tree;
    GenerateTypeTree(*behaviour, tree, 0);
    EXPECT_FALSE(tree.Root().FindChildByPath("m_GameObject").IsNull());
    EXPECT_FALSE(tree.Root().FindChildByPath("m_Enabled").IsNull());
    EXPECT_FALSE(tree.Root().FindChildByPath("m_Count").IsNull());

    DerivedLevelManager* manager = NewTestObject<DerivedLevelManager>();
    manager->m_Count = 9;
    DerivedLevelManager* managerCopy = NewTestObject<DerivedLevelManager>();
    CopySerialized(*manager, *managerCopy);
    EXPECT_EQ(9, managerCopy->m_Count);
    GenerateTypeTree(*manager, tree, 0);
    EXPECT_STREQ("DerivedLevelManager", tree.Root().Type());
    EXPECT_FALSE(tree.Root().FindChildByPath("m_Count").IsNull());

    for (Object* o : {static_cast<Object*>(behaviour), static_cast<Object*>(behaviourCopy), static_cast<Object*>(manager),
                      static_cast<Object*>(managerCopy)})
        Object::DestroyAndFree(o);
}
