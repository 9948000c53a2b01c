#pragma once
// Small object classes shared by the object-model tests.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Object.h"

class TestObject : public EditorExtension
{
public:
    explicit TestObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~TestObject() override;
    void ResetToDefaults() override { ++resetCount; }
    void PrepareForDestroy() override { ++prepareCount; }
    int resetCount = 0;
    int prepareCount = 0;
    BRUME_DECLARE_OBJECT_CLASS
};

class TestObjectChild : public TestObject
{
public:
    using TestObject::TestObject;
    BRUME_DECLARE_OBJECT_CLASS
};

class TestSettingsManager : public GlobalGameManager
{
public:
    using GlobalGameManager::GlobalGameManager;
    BRUME_DECLARE_OBJECT_CLASS
};

// Creates and registers a run-time object of class T.
template<typename T>
T* NewTestObject()
{
    return static_cast<T*>(Object::Produce(TypeOf<T>(), TypeOf<T>(), 0, kMemBaseObject, kCreateObjectDefault));
}
