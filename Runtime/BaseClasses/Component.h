#pragma once
// The base of everything that can be attached to a game object.
#include <cstdint>

#include "Runtime/BaseClasses/Object.h"
#include "serialize/TransferUtility.h"

class GameObject;
class MessageIdentifier;
struct MessageData;

namespace Brume
{
class Component : public EditorExtension
{
public:
    explicit Component(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    void CheckConsistency() override;
    // The game object's name; the class name while detached.
    const char* GetName() const override;
    void SetName(const char* name) override;

    // Bits of the tracked messages this component handles.
    virtual uint32_t GetImplementedMessageMask() const { return 0; }
    // Called with the game object's new mask when it changed.
    virtual void OnMessageMaskChanged(uint32_t) {}
    // The game object starts being destroyed.
    virtual void BeforeDestroyComponent() {}
    // The game object left the active hierarchy.
    virtual void Deactivate(int) {}
    virtual bool SupportsEnabled() const { return false; }
    virtual bool GetEnabled() const { return true; }
    virtual void SetEnabled(bool enabled);

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // Set by the game object's component-list primitives only.
    void SetGameObjectInternal(GameObject* go) { m_GameObject = go; }

    // SendMessage on the game object; nothing when detached.
    void SendMessageToGameObject(const MessageIdentifier& message, MessageData& data);

    // "m_GameObject", a PPtr<GameObject>; left out of in-memory copies.
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    GameObject* m_GameObject = nullptr;
};
}
