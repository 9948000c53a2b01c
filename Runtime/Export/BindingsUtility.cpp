#include "Runtime/Export/BindingsUtility.h"

#include <cstring>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace bindings
{
namespace
{
// An array result of the element class; a missing class cannot be made.
ScriptingArrayPtr NewResultArray(ScriptingClassPtr elementClass, int32_t elementSize, uintptr_t length)
{
    if (elementClass == nullptr)
        ScriptingRaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    return ScriptingNewArray(elementClass, elementSize, length);
}
} // namespace

Object* RequireObject(ScriptingObjectPtr wrapper)
{
    Object* native = static_cast<Object*>(ScriptingObjectGetCachedPtr(wrapper));
    if (native == nullptr)
        ScriptingRaiseNullReferenceException();
    return native;
}

void* RequireHandle(ScriptingObjectPtr handle, const char* parameterName)
{
    void* native = ScriptingObjectGetCachedPtr(handle);
    if (native == nullptr)
        ScriptingRaiseArgumentNullException(parameterName);
    return native;
}

void RequireReference(ScriptingObjectPtr reference, const char* parameterName)
{
    if (reference == nullptr)
        ScriptingRaiseArgumentNullException(parameterName);
}

int32_t ObjectId(ScriptingObjectPtr wrapper)
{
    return ScriptingObjectGetInstanceID(wrapper);
}

const core::string& StringMarshaller::Get()
{
    if (m_Source != nullptr && !m_Converted)
    {
        m_Converted = true;
        m_Text = ScriptingStringToCoreString(m_Source);
    }
    return m_Text;
}

const char* StringMarshaller::CString()
{
    return m_Source != nullptr ? Get().c_str() : nullptr;
}

ScriptingStringPtr StringResult(const core::string& text)
{
    return ScriptingStringFromUTF8(text.c_str(), text.size());
}

ScriptingStringPtr StringResultOrNull(const char* text)
{
    return text != nullptr ? ScriptingStringNew(text) : nullptr;
}

ScriptingStringPtr StringResultOrEmpty(const char* text)
{
    return StringResult(core::string(text != nullptr ? text : ""));
}

void ObjectArrayArgument(ScriptingArrayPtr array, dynamic_array<Object*>& out)
{
    const uintptr_t length = array != nullptr ? ScriptingArrayLength(array) : 0;
    out.resize_uninitialized(length);
    for (uintptr_t i = 0; i < length; ++i)
        out[i] = static_cast<Object*>(ScriptingObjectGetCachedPtr(ScriptingArrayGetRef(array, i)));
}

void RequiredObjectArrayArgument(ScriptingArrayPtr array, const char* parameterName, dynamic_array<Object*>& out)
{
    if (array == nullptr)
        ScriptingRaiseArgumentNullException(parameterName);
    ObjectArrayArgument(array, out);
}

void IdArrayArgument(ScriptingArrayPtr array, dynamic_array<int32_t>& out)
{
    const uintptr_t length = array != nullptr ? ScriptingArrayLength(array) : 0;
    out.resize_uninitialized(length);
    for (uintptr_t i = 0; i < length; ++i)
        out[i] = ScriptingObjectGetInstanceID(ScriptingArrayGetRef(array, i));
}

void StringArrayArgument(ScriptingArrayPtr array, dynamic_array<core::string>& out)
{
    const uintptr_t length = array != nullptr ? ScriptingArrayLength(array) : 0;
    out.clear();
    out.reserve(length);
    for (uintptr_t i = 0; i < length; ++i)
        out.push_back(ScriptingStringToCoreString(static_cast<ScriptingStringPtr>(ScriptingArrayGetRef(array, i))));
}

ScriptingArrayPtr BlittableArrayResult(const void* elements, size_t count, int32_t elementSize,
                                       ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = NewResultArray(elementClass, elementSize, count);
    if (count != 0)
        std::memcpy(ScriptingArrayElementAddress(array, 0, elementSize), elements, count * static_cast<size_t>(elementSize));
    return array;
}

ScriptingArrayPtr StringArrayResult(const dynamic_array<core::string>& strings)
{
    ScriptingArrayPtr array = NewResultArray(GetCommonScriptingClasses().string, sizeof(void*), strings.size());
    for (size_t i = 0; i < strings.size(); ++i)
        ScriptingArraySetRef(array, i, StringResult(strings[i]));
    return array;
}

ScriptingArrayPtr ObjectArrayResult(const dynamic_array<Object*>& objects, ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = NewResultArray(elementClass, sizeof(void*), objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        ScriptingArraySetRef(array, i, ScriptingWrapperForObject(objects[i]));
    return array;
}

ScriptingClassPtr WrapperClassOfType(uint32_t runtimeTypeIndex)
{
    return ScriptingManagerWrapperClassForType(runtimeTypeIndex);
}

WritableObjectArray::WritableObjectArray(ScriptingArrayPtr array, const char* parameterName)
    : m_Array(array), m_Native(kMemTempAlloc)
{
    if (array == nullptr)
        ScriptingRaiseArgumentNullException(parameterName);
    ObjectArrayArgument(array, m_Native);
}

WritableObjectArray::~WritableObjectArray()
{
    const uintptr_t length = ScriptingArrayLength(m_Array);
    for (size_t i = 0; i < m_Native.size() && i < length; ++i)
        ScriptingArraySetRef(m_Array, i, ScriptingWrapperForObject(m_Native[i]));
}

void Raise(ScriptingExceptionPtr exception)
{
    ScriptingRaiseException(exception);
}

ScriptingObjectPtr WrapperResult(Object* native)
{
    return ScriptingWrapperForObject(native);
}

ScriptingObjectPtr ReferenceResult(int32_t instanceID)
{
    return ScriptingWrapperForObject(PPtr<Object>::Resolve(instanceID));
}

void StoreInResultSlot(void* resultCell, ScriptingObjectPtr object)
{
    std::memcpy(static_cast<char*>(resultCell) - sizeof(ScriptingObjectPtr), &object, sizeof(object));
}

ScriptingObjectPtr Rewrap(ScriptingObjectPtr object)
{
    Object* native = static_cast<Object*>(ScriptingObjectGetCachedPtr(object));
    return native != nullptr ? ScriptingWrapperForObject(native) : object;
}
} // namespace bindings
