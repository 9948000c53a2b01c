#pragma once
// Object classes of the serialization tests (NewTestObject<T> makes one).
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "serialize/tests/TransferTestClasses.h"

// Holds references of every strength: one strong, one plain, a strong list.
class RefHolder : public EditorExtension
{
public:
    explicit RefHolder(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~RefHolder() override;
    DECLARE_OBJECT_SERIALIZE()

    TestRef m_Strong;
    TestRef m_Plain;
    dynamic_array<TestRef> m_StrongList;

    BRUME_DECLARE_OBJECT_CLASS
};

template<class TransferFunction>
void RefHolder::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Strong, "m_Strong", TransferMetaFlags::StrongReference);
    TRANSFER(m_Plain);
    transfer.Transfer(m_StrongList, "m_StrongList", TransferMetaFlags::StrongReference);
}

// The test class's fields as an object; counts what copying runs on it.
class DataHolder : public EditorExtension
{
public:
    explicit DataHolder(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~DataHolder() override;
    DECLARE_OBJECT_SERIALIZE()
    void CheckConsistency() override { ++consistencyChecks; }
    void AfterLoad(AfterLoadMode mode) override { afterLoadModes.push_back(mode); }

    TestData m_Data;
    int consistencyChecks = 0;
    dynamic_array<AfterLoadMode> afterLoadModes;

    BRUME_DECLARE_OBJECT_CLASS
};

template<class TransferFunction>
void DataHolder::Transfer(TransferFunction& transfer)
{
    m_Data.Transfer(transfer);
}
