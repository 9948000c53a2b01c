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

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Export/BindingTypes.h"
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
// A new array of the element class (an empty result is a new empty array);
// a missing class raises ArgumentException "Cannot unmarshal. No scripting
// class type for element!".
ScriptingArrayPtr ObjectArrayResult(const dynamic_array<Object*>& objects, ScriptingClassPtr elementClass);
// The wrapper class of the engine type of that runtime type index.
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

// Wrapper result of a native object (its held wrapper, or a new one).
ScriptingObjectPtr WrapperResult(Object* native);
// A scripting object the engine hands back: the wrapper of its native object
// when it is bound, else the object itself.
ScriptingObjectPtr Rewrap(ScriptingObjectPtr object);
} // namespace bindings
