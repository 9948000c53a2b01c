#pragma once
// Game objects and transforms as a serialized file stores them, for tests
// that write scenes with the project's serialized-file writer.
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/tests/SerializedFileTestObjects.h"

namespace storedhierarchy
{
// References as a file stores them, under the running type names.
template<int Kind>
struct StoredRef : FileRef
{
    static const char* GetTypeString()
    {
        static const char* const kNames[] = {"PPtr<Component>", "PPtr<GameObject>", "PPtr<Transform>"};
        return kNames[Kind];
    }
};
using ComponentRef = StoredRef<0>;
using GameObjectRef = StoredRef<1>;
using TransformRef = StoredRef<2>;

struct StoredComponentPair
{
    static const char* GetTypeString() { return "ComponentPair"; }
    ComponentRef component;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(component, "component");
    }
};

struct StoredGameObject
{
    static const char* GetTypeString() { return "GameObject"; }
    dynamic_array<StoredComponentPair> m_Component{kMemTempAlloc};
    uint32_t m_Layer = 0;
    core::string m_Name;
    uint16_t m_Tag = 0;
    bool m_IsActive = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(6);
        TRANSFER(m_Component);
        TRANSFER(m_Layer);
        TRANSFER(m_Name);
        TRANSFER(m_Tag);
        TRANSFER(m_IsActive);
    }
};

struct StoredTransform
{
    static const char* GetTypeString() { return "Transform"; }
    GameObjectRef m_GameObject;
    Quaternionf m_LocalRotation = Quaternionf::identity;
    Vector3f m_LocalPosition = Vector3f::zero;
    Vector3f m_LocalScale = Vector3f::one;
    dynamic_array<TransformRef> m_Children{kMemTempAlloc};
    TransformRef m_Father;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_GameObject);
        TRANSFER(m_LocalRotation);
        TRANSFER(m_LocalPosition);
        TRANSFER(m_LocalScale);
        TRANSFER(m_Children);
        TRANSFER(m_Father);
    }
};

template<class Ref>
Ref Local(int64_t pathID)
{
    Ref ref;
    ref.pathID = pathID;
    return ref;
}
} // namespace storedhierarchy
