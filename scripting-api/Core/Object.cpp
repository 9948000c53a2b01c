#include "scripting-api/Core/Object.h"

#include <cstdint>

#include "Runtime/Export/ObjectBindings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/ScriptableObject.h"
#include "scripting-api/Core/StringFormatter.h"
#include "scripting-api/Core/Transform.h"

namespace BrumeEngine
{
namespace ObjectCalls
{
BRUME_OBJECT_BINDINGS(BRUME_SCRIPT_SLOT)
} // namespace ObjectCalls

namespace
{
constexpr const char* kNullSourceMessage = "The Object you want to instantiate is null.";
constexpr const char* kCloneDestroyedMessage = "Instantiate failed because the clone was destroyed during creation. "
                                               "This can happen if DestroyImmediate is called in MonoBehaviour.Awake.";
constexpr const char* kScriptableWithPoseMessage =
    "Cannot instantiate a ScriptableObject with a position and rotation";

Object* CheckClone(sys::Object* clone)
{
    Object* object = static_cast<Object*>(clone);
    if (Object::AreSame(object, nullptr))
        RaiseBrumeException(kCloneDestroyedMessage);
    return object;
}
} // namespace

constinit std::atomic<int32_t> Object::s_InstanceIdByteOffset{-1};

int32_t Object::GetInstanceID() const
{
    if (m_CachedPtr == nullptr)
        return 0;
    int32_t offset = s_InstanceIdByteOffset.load(std::memory_order_relaxed);
    if (offset == -1)
    {
        // Concurrent first uses store the same value.
        offset = ObjectCalls::GetOffsetOfInstanceIDInCPlusPlusObject();
        s_InstanceIdByteOffset.store(offset, std::memory_order_relaxed);
    }
    return *reinterpret_cast<const int32_t*>(static_cast<const char*>(m_CachedPtr) + offset);
}

int32_t Object::GetHashCode() const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(this);
    return static_cast<int32_t>(static_cast<uint32_t>(address >> 4) ^ static_cast<uint32_t>(address >> 36));
}

bool Object::Equals(sys::Object* other) const
{
    const Object* asObject =
        other != nullptr && other->IsInstanceOf(Object::StaticClass()) ? static_cast<const Object*>(other) : nullptr;
    if (other != nullptr && asObject == nullptr)
        return false;
    return EqualsTreatingDestroyedAsNull(this, asObject);
}

bool Object::HasLiveNativeObject(const Object* o)
{
    if (o == nullptr)
        sys::ThrowNullReference();
    return o->m_CachedPtr != nullptr;
}

bool Object::EqualsTreatingDestroyedAsNull(const Object* lhs, const Object* rhs)
{
    if (lhs == nullptr && rhs == nullptr)
        return true;
    if (rhs == nullptr)
        return !HasLiveNativeObject(lhs);
    if (lhs == nullptr)
        return !HasLiveNativeObject(rhs);
    return lhs == rhs;
}

sys::String* Object::get_name() const
{
    return ObjectCalls::GetName(const_cast<Object*>(this));
}

void Object::set_name(sys::String* value)
{
    ObjectCalls::SetName(this, value);
}

void Object::set_hideFlags(int32_t flags)
{
    ObjectCalls::set_hideFlags(this, flags);
}

sys::String* Object::ToString() const
{
    return ObjectCalls::ToString(const_cast<Object*>(this));
}

void Object::CheckNullArgument(sys::Object* argument, const char* message)
{
    if (argument == nullptr)
        RaiseArgumentException(message);
}

sys::Object* Object::Internal_CloneSingle(Object* data)
{
    return ObjectCalls::Internal_CloneSingle(data);
}

void Object::CheckCloneAlive(Object* clone)
{
    CheckClone(clone);
}

Object* Object::Instantiate(Object* original)
{
    CheckNullArgument(original, kNullSourceMessage);
    return CheckClone(ObjectCalls::Internal_CloneSingle(original));
}

Object* Object::Instantiate(Object* original, Vector3 position, Quaternion rotation)
{
    CheckNullArgument(original, kNullSourceMessage);
    if (original->IsInstanceOf(ScriptableObject::StaticClass()))
        RaiseArgumentException(kScriptableWithPoseMessage);
    return CheckClone(Internal_InstantiateSingle(original, position, rotation));
}

Object* Object::Instantiate(Object* original, Transform* parent, bool instantiateInWorldSpace)
{
    if (AreSame(parent, nullptr))
        return Instantiate(original);
    CheckNullArgument(original, kNullSourceMessage);
    return CheckClone(ObjectCalls::Internal_CloneSingleWithParent(original, parent, instantiateInWorldSpace));
}

Object* Object::Internal_InstantiateSingle(Object* original, Vector3 position, Quaternion rotation)
{
    return static_cast<Object*>(ObjectCalls::Internal_InstantiateSingle_Injected(
        original, NativeOf<Vector3f>(position), NativeOf<Quaternionf>(rotation)));
}

void Object::Destroy(Object* obj, float delay)
{
    ObjectCalls::Destroy(obj, delay);
}

void Object::DestroyImmediate(Object* obj, bool allowDestroyingAssets)
{
    ObjectCalls::DestroyImmediate(obj, allowDestroyingAssets);
}

sys::Array* Object::FindObjectsOfType(sys::TypeObject* type)
{
    return ObjectCalls::FindObjectsOfType(type);
}

Object* Object::FindObjectOfType(sys::TypeObject* type)
{
    sys::Array* found = FindObjectsOfType(type);
    if (found == nullptr)
        sys::ThrowNullReference();
    return found->Length() > 0 ? static_cast<Object*>(found->GetRef(0)) : nullptr;
}

void Object::DontDestroyOnLoad(Object* target)
{
    ObjectCalls::DontDestroyOnLoad(target);
}

Object* Object::FindObjectFromInstanceID(int32_t instanceID)
{
    return static_cast<Object*>(ObjectCalls::FindObjectFromInstanceID(instanceID));
}

BrumeException::BrumeException()
{
    m_Message = sys::String::NewUTF8("A Brume engine error occurred.");
}

BrumeException::BrumeException(sys::String* message)
{
    m_Message = message;
}

BrumeException* BrumeException::New(const char* message)
{
    return static_cast<BrumeException*>(
        sys::Adopt(new BrumeException(sys::String::NewUTF8(message != nullptr ? message : ""))));
}

void RaiseBrumeException(const char* message)
{
    sys::Raise(BrumeException::New(message));
}

void RaiseArgumentException(const char* message, const char* parameterName)
{
    sys::ArgumentException* exception =
        static_cast<sys::ArgumentException*>(sys::NewException("System", "ArgumentException", message));
    if (parameterName != nullptr)
        exception->m_ParamName = sys::String::NewUTF8(parameterName);
    sys::Raise(exception);
}

void RaiseArgumentNullException(const char* parameterName)
{
    sys::Raise(sys::RuntimeNewArgumentNullException(parameterName));
}

} // namespace BrumeEngine

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_CLASS_IMPL(Object, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Object>& c) {
    c.Field("m_CachedPtr", &Object::m_CachedPtr, sys::kFieldPrivate)
        .Method("ToString", &Object::ToString)
        .Method("GetInstanceID", &Object::GetInstanceID);
})
BRUME_SCRIPT_CLASS_IMPL(BrumeException, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<BrumeException>& c) {
    c.Field("_HResult", &BrumeException::m_HResult, sys::kFieldPrivate);
})
