#pragma once
// Small object classes shared by the object-model tests, and a recording of
// the calls they receive.
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Object.h"
#include "platform/scripting-runtime/ScriptObject.h"

// A scripting wrapper of engine objects: m_CachedPtr right after the header.
class TestWrapper : public sys::Object
{
    BRUME_SCRIPT_CLASS(TestWrapper, sys::Object)
public:
    void* m_CachedPtr = nullptr;
};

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

// Every call the test components receive, as "label:Call(arg)".
std::vector<std::string>& TestCallLog();

// Records AfterLoad, Deactivate and the test messages it handles.
class TestComponent : public Brume::Component
{
public:
    using Brume::Component::Component;
    void AfterLoad(AfterLoadMode mode) override;
    void Deactivate(int mode) override;
    uint32_t GetImplementedMessageMask() const override { return implementedMask; }
    void OnMessageMaskChanged(uint32_t mask) override { seenMask = mask; }
    std::string label;
    uint32_t implementedMask = 0;
    uint32_t seenMask = 0;
    BRUME_DECLARE_OBJECT_CLASS
};

// Registers no handler of its own: inherits TestComponent's.
class TestDerivedComponent : public TestComponent
{
public:
    using TestComponent::TestComponent;
    BRUME_DECLARE_OBJECT_CLASS
};

// Handles script messages through a fallback only.
class TestScriptComponent : public Brume::Component
{
public:
    using Brume::Component::Component;
    std::string label;
    bool acceptsScriptMessages = true;
    BRUME_DECLARE_OBJECT_CLASS
};

// Registers a handler whose parameter type differs from the message's.
class TestMismatchComponent : public Brume::Component
{
public:
    using Brume::Component::Component;
    BRUME_DECLARE_OBJECT_CLASS
};

extern MessageIdentifier kTestPing;         // native, no data
extern MessageIdentifier kTestScriptCall;   // script message, no data
extern MessageIdentifier kTestNativeOnly;   // native, no data, handled by nobody but the fallback class
extern MessageIdentifier kTestIntMessage;   // native, int data
extern MessageIdentifier kTestDestroyer;    // native: the handler destroys its game object

// Creates and registers a run-time object of class T.
template<typename T>
T* NewTestObject()
{
    return static_cast<T*>(Object::Produce(TypeOf<T>(), TypeOf<T>(), 0, kMemBaseObject, kCreateObjectDefault));
}

// A game object with a Transform (under `parent` when given) and, unless
// null, a TestComponent labelled `label`; active when asked.
GameObject* MakeTestGameObject(const char* name, GameObject* parent, const char* label, bool active);
// Deactivates, then destroys the object, its components and its children.
void DestroyTestGameObject(GameObject* go);
