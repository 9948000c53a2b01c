#pragma once
// The scripting side of engine objects. BrumeEngine::Object has one field,
// m_CachedPtr at byte 16: the native object while it lives, 0 once it is
// destroyed (or never made). Subclasses add no field. An object whose native
// object is gone equals null.
#include <atomic>
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptObject.h"
#include "scripting-api/Core/Casts.h"

namespace BrumeEngine
{
struct Vector3;
struct Quaternion;
class Transform;

class Object : public sys::Object
{
    BRUME_SCRIPT_CLASS(Object, sys::Object)
public:
    void* m_CachedPtr = nullptr;

    // Byte offset of the instance id in the native object; -1 until the
    // first GetInstanceID of a bound object asks the engine.
    static constinit std::atomic<int32_t> s_InstanceIdByteOffset;

    int32_t GetInstanceID() const;
    // The identity hash, not the instance id.
    int32_t GetHashCode() const;
    bool Equals(sys::Object* other) const;
    void* GetCachedPtr() const { return m_CachedPtr; }

    sys::String* get_name() const;
    void set_name(sys::String* value);
    void set_hideFlags(int32_t flags);
    sys::String* ToString() const;

    static bool EqualsTreatingDestroyedAsNull(const Object* lhs, const Object* rhs);
    // NullReferenceException for null.
    static bool HasLiveNativeObject(const Object* o);
    // The equality the game uses on engine objects, and the truth test.
    static bool AreSame(const Object* a, const Object* b) { return EqualsTreatingDestroyedAsNull(a, b); }
    static bool AreDifferent(const Object* a, const Object* b) { return !EqualsTreatingDestroyedAsNull(a, b); }
    static bool IsAlive(const Object* o) { return !EqualsTreatingDestroyedAsNull(o, nullptr); }

    // ArgumentException for a null source; BrumeException when no clone was
    // made.
    static Object* Instantiate(Object* original);
    // ArgumentException for a scriptable object too.
    static Object* Instantiate(Object* original, Vector3 position, Quaternion rotation);
    // A dead parent clones without one.
    static Object* Instantiate(Object* original, Transform* parent, bool instantiateInWorldSpace);
    static Object* Internal_InstantiateSingle(Object* original, Vector3 position, Quaternion rotation);
    static void CheckNullArgument(sys::Object* argument, const char* message);

    static void Destroy(Object* obj, float delay = 0.0f);
    static void DestroyImmediate(Object* obj, bool allowDestroyingAssets = false);
    static sys::Array* FindObjectsOfType(sys::TypeObject* type);
    static Object* FindObjectOfType(sys::TypeObject* type);
    static void DontDestroyOnLoad(Object* target);
    static Object* FindObjectFromInstanceID(int32_t instanceID);

    // --- generic accessors: T's type object in, a T (or T array) out.
    // ArgumentException for a null source before anything is cloned;
    // BrumeException when the clone is null or already destroyed.
    template <class T>
    static T* Instantiate(T* original)
    {
        CheckNullArgument(original, "The Object you want to instantiate is null.");
        T* clone = sys::Cast<T>(Internal_CloneSingle(original));
        CheckCloneAlive(clone);
        return clone;
    }
    // Defined in Transform.h, with the value types.
    template <class T>
    static T* Instantiate(T* original, const Vector3& position, const Quaternion& rotation);
    template <class T>
    static T* Instantiate(T* original, Transform* parent)
    {
        return Instantiate<T>(original, parent, false);
    }
    template <class T>
    static T* Instantiate(T* original, Transform* parent, bool instantiateInWorldSpace)
    {
        return sys::Cast<T>(Instantiate(static_cast<Object*>(original), parent, instantiateInWorldSpace));
    }
    template <class T>
    static T* FindObjectOfType()
    {
        return sys::Cast<T>(FindObjectOfType(TypeOfClass<T>()));
    }
    template <class T>
    static sys::Array* FindObjectsOfType()
    {
        return CastArray<T>(FindObjectsOfType(TypeOfClass<T>()));
    }
    static sys::Object* Internal_CloneSingle(Object* data);
    // BrumeException when null or destroyed.
    static void CheckCloneAlive(Object* clone);
};
// The object header, then m_CachedPtr: the bridge reads the native pointer
// of any engine wrapper there.
static_assert(sizeof(Object) == sizeof(sys::Object) + sizeof(void*), "m_CachedPtr is the only field");

// BrumeEngine.BrumeException: the engine's own exception, result code
// 0x80004003.
class BrumeException : public sys::Exception
{
    BRUME_SCRIPT_CLASS(BrumeException, sys::Exception)
public:
    // The fixed default message.
    BrumeException();
    explicit BrumeException(sys::String* message);
    int32_t m_HResult = static_cast<int32_t>(0x80004003u);
    static BrumeException* New(const char* message);
};
[[noreturn]] void RaiseBrumeException(const char* message);

} // namespace BrumeEngine
