#pragma once
// What every native binding wrapper does around its engine operation: the
// target and argument checks, string and array conversions, result
// conversions and the exception slot. A bound class lists its calls once in
// <Class>Bindings.h as an X-list
//
//   #define BRUME_FOO_BINDINGS(X) X("BrumeEngine", Foo, get_bar, "()", int32_t(ScriptingObjectPtr))
//
// (namespace, class, method, argument list as the scripting side names it,
// C++ signature). The wrapper source defines `Foo_get_bar` with exactly that
// signature; scripting-api declares its slots from the same list.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Export/BindingTypes.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

// One registration: the call name without its argument list, the wrapper.
struct InternalCallEntry
{
    const char* name;
    const void* function;
};

// Table entries of an X-list: the static_cast checks the wrapper against the
// listed signature.
#define BRUME_BINDING_ENTRY(nameSpace, className, method, arguments, ...)                                             \
    {nameSpace "." #className "::" #method,                                                                            \
     reinterpret_cast<const void*>(static_cast<::std::type_identity_t<__VA_ARGS__>*>(&className##_##method))},

// The registration list RegisterAllInternalCalls walks.
size_t GetInternalCallCount();
const InternalCallEntry* GetInternalCalls();

namespace bindings
{
// --- targets and required arguments -------------------------------------------
// The native object of an engine-object wrapper; NullReferenceException with
// an empty message when the wrapper is null, unbound or its object is gone.
Object* RequireObject(ScriptingObjectPtr wrapper);
template <class T>
T* Require(ScriptingObjectPtr wrapper)
{
    return static_cast<T*>(RequireObject(wrapper));
}
// Null for null, unbound or destroyed.
template <class T>
T* Optional(ScriptingObjectPtr wrapper)
{
    return static_cast<T*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(wrapper)));
}
// The native pointer in a handle object's first field; ArgumentNullException
// naming the parameter when the object or the pointer is null.
void* RequireHandle(ScriptingObjectPtr handle, const char* parameterName = "_brume_self");
// ArgumentNullException naming the parameter for a null reference.
void RequireReference(ScriptingObjectPtr reference, const char* parameterName);
// The instance id of the native object, 0 for null or unbound.
int32_t ObjectId(ScriptingObjectPtr wrapper);

// --- strings ------------------------------------------------------------------------
// Converts on first use only; a null string is the empty engine string, or
// no text (a null pointer) as a C string.
class StringMarshaller
{
public:
    explicit StringMarshaller(ScriptingStringPtr source) : m_Source(source) {}
    StringMarshaller(const StringMarshaller&) = delete;
    StringMarshaller& operator=(const StringMarshaller&) = delete;

    const core::string& Get();
    const char* CString();
    bool IsNull() const { return m_Source == nullptr; }

private:
    ScriptingStringPtr m_Source;
    bool m_Converted = false;
    core::string m_Text;
};

ScriptingStringPtr StringResult(const core::string& text);
// Null text gives a null string.
ScriptingStringPtr StringResultOrNull(const char* text);
// Null text gives the empty string.
ScriptingStringPtr StringResultOrEmpty(const char* text);

// --- arrays ---------------------------------------------------------------------------
// Native pointers of the elements (none for null or unbound ones); null
// gives an empty array.
void ObjectArrayArgument(ScriptingArrayPtr array, dynamic_array<Object*>& out);
// The same; ArgumentNullException naming the parameter for a null array.
void RequiredObjectArrayArgument(ScriptingArrayPtr array, const char* parameterName, dynamic_array<Object*>& out);
// Instance ids of the elements, 0 for null or unbound ones; null gives an
// empty array.
void IdArrayArgument(ScriptingArrayPtr array, dynamic_array<int32_t>& out);
// Engine strings of the elements (a null element is empty); null gives an
// empty array.
void StringArrayArgument(ScriptingArrayPtr array, dynamic_array<core::string>& out);
// Blittable elements are viewed in place, never copied: `out` points at the
// scripting array's storage and carries the not-owned mark, so it frees
// nothing. An engine operation that keeps the data copies it. Null or empty
// gives an empty array.
template <class T>
void ViewedArrayArgument(ScriptingArrayPtr array, dynamic_array<T>& out)
{
    static_assert(std::is_trivially_copyable_v<T>, "only blittable elements are viewed");
    const uintptr_t length = array != nullptr ? ScriptingArrayLength(array) : 0;
    T* first = length != 0 ? static_cast<T*>(ScriptingArrayElementAddress(array, 0, sizeof(T))) : nullptr;
    out.assign_external(first, length);
}
// A new array of the element class (an empty result is a new empty array);
// a missing class raises ArgumentException "Cannot unmarshal. No scripting
// class type for element!".
ScriptingArrayPtr ObjectArrayResult(const dynamic_array<Object*>& objects, ScriptingClassPtr elementClass);
// Blittable elements copied in one piece into a new array of the element
// class; the same class check.
ScriptingArrayPtr BlittableArrayResult(const void* elements, size_t count, int32_t elementSize,
                                       ScriptingClassPtr elementClass);
template <class T>
ScriptingArrayPtr BlittableArrayResult(const dynamic_array<T>& elements, ScriptingClassPtr elementClass)
{
    static_assert(std::is_trivially_copyable_v<T>, "only blittable elements are copied whole");
    return BlittableArrayResult(elements.data(), elements.size(), static_cast<int32_t>(sizeof(T)), elementClass);
}
// A new string array (the class library's string class), element by
// element as string results.
ScriptingArrayPtr StringArrayResult(const dynamic_array<core::string>& strings);
// Element classes: by name through ScriptingFindClassOrLogError (which logs
// a missing one), the common string class, or this: the wrapper class of
// the engine type of that runtime type index.
ScriptingClassPtr WrapperClassOfType(uint32_t runtimeTypeIndex);

// A writable object array: filled from the scripting array, rewritten by the
// engine operation, written back element by element when the wrapper ends.
// The write-back stops at the scripting array's length: a longer engine
// result would otherwise write past it.
class WritableObjectArray
{
public:
    // ArgumentNullException naming the parameter for a null array.
    WritableObjectArray(ScriptingArrayPtr array, const char* parameterName);
    ~WritableObjectArray();
    WritableObjectArray(const WritableObjectArray&) = delete;
    WritableObjectArray& operator=(const WritableObjectArray&) = delete;

    dynamic_array<Object*>& Native() { return m_Native; }

private:
    ScriptingArrayPtr m_Array;
    dynamic_array<Object*> m_Native;
};

// --- exception slot ------------------------------------------------------------------
// Raises what an engine operation stored in its exception slot. Wrappers
// call it after the scope of their temporaries has closed.
[[noreturn]] void Raise(ScriptingExceptionPtr exception);
inline void RaiseIfSet(ScriptingExceptionPtr exception)
{
    if (exception != nullptr)
        Raise(exception);
}
// Runs `body(&slot)` and raises what it stored in the slot once `body` has
// returned: the temporaries `body` declares (string marshallers, arrays) are
// released before the exception reaches the scripting side.
//
//   return bindings::WithExceptionSlot([&](ScriptingExceptionPtr* exception) {
//       bindings::StringMarshaller text(path);
//       return bindings::WrapperResult(Load(text.Get(), exception));
//   });
template <class Body>
auto WithExceptionSlot(Body&& body)
{
    ScriptingExceptionPtr exception = nullptr;
    if constexpr (std::is_void_v<decltype(body(&exception))>)
    {
        body(&exception);
        RaiseIfSet(exception);
    }
    else
    {
        auto result = body(&exception);
        RaiseIfSet(exception);
        return result;
    }
}

// Wrapper result of a native object (its held wrapper, or a new one).
ScriptingObjectPtr WrapperResult(Object* native);
// Reference result: the id resolved as a PPtr (0 gives none; an object not in
// memory is loaded), then as a wrapper result.
ScriptingObjectPtr ReferenceResult(int32_t instanceID);
// Result slot: the object goes one pointer width before `resultCell` (the
// scripting side passes the address one past its zeroed slot).
void StoreInResultSlot(void* resultCell, ScriptingObjectPtr object);
// A scripting object the engine hands back: the wrapper of its native object
// when it is bound, else the object itself.
ScriptingObjectPtr Rewrap(ScriptingObjectPtr object);
} // namespace bindings
