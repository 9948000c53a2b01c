#include "platform/scripting-runtime/ScriptRuntime.h"

#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/scripting-runtime/InternalCall.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace sys
{
void RuntimeGCHandleCountStrong(std::unordered_map<Object*, uint32_t>& counts);

namespace
{
Domain g_RootDomain{""};
std::string g_RootDomainName;
bool g_Initialized = false;

thread_local ThreadRecord t_Record{nullptr};
thread_local void* t_Slot = nullptr;

void StoreException(Object** slot, Object* exception)
{
    if (slot != nullptr)
        *slot = exception;
}
} // namespace

// --- start and stop ------------------------------------------------------------

Domain* RuntimeInitialize(const char* rootDomainName)
{
    RuntimeGetCorlib();
    g_RootDomainName = rootDomainName != nullptr ? rootDomainName : "";
    g_RootDomain.name = g_RootDomainName.c_str();
    g_Initialized = true;
    RuntimeThreadAttach(&g_RootDomain);
    return &g_RootDomain;
}

void RuntimeShutdown()
{
    RuntimeCollectPending();
    RuntimeThreadDetach();
    g_Initialized = false;
}

Domain* RuntimeDomainGet()
{
    return g_Initialized ? &g_RootDomain : nullptr;
}

// A runtime with compiled-in assemblies has no use for folders, arguments or
// a debugger; the calls exist so that the start sequence reads as it runs.
void RuntimeSetCommandLineArguments(int, const char* const*) {}
void RuntimeSetAssembliesDirectory(const char*) {}
void RuntimeSetConfigDirectory(const char*) {}
void RuntimeSetConfigFile(const char*) {}
void RuntimeSetDebuggerAgentOptions(const char*) {}

void RuntimeGarbageCollect()
{
    RuntimeCollectPending();
}

// --- threads ---------------------------------------------------------------------

ThreadRecord* RuntimeThreadAttach(Domain* domain)
{
    t_Record.domain = domain;
    t_Slot = &t_Record;
    return &t_Record;
}

void RuntimeThreadDetach()
{
    t_Record.domain = nullptr;
    t_Slot = nullptr;
}

ThreadRecord* RuntimeThreadCurrent()
{
    return static_cast<ThreadRecord*>(t_Slot);
}

void*& RuntimeThreadSlot()
{
    return t_Slot;
}

// --- classes -------------------------------------------------------------------------

TypeObject* RuntimeClassGetSystemType(ScriptClass* klass)
{
    return TypeObject::For(klass);
}

Array* RuntimeClassGetCustomAttributes(ScriptClass* klass, ScriptClass* attributeType, bool inherit)
{
    std::vector<ScriptClass*> found;
    for (ScriptClass* owner = klass; owner != nullptr; owner = inherit ? owner->parent : nullptr)
        for (ScriptClass* attribute : owner->attributes)
            if (attribute->factory != nullptr && attribute->IsSubclassOf(attributeType))
                found.push_back(attribute);
    Array* result = Array::New(attributeType, found.size());
    for (size_t i = 0; i < found.size(); ++i)
        result->SetRef(i, RuntimeNewObject(found[i]));
    return result;
}

ScriptClass* RuntimeArrayClassGet(ScriptClass* elementClass, int32_t rank)
{
    return Array::ClassOf(elementClass, rank);
}

// --- objects -------------------------------------------------------------------------

Object* RuntimeNewObject(ScriptClass* klass, Object** exception)
{
    StoreException(exception, nullptr);
    if (klass == nullptr || klass->factory == nullptr)
        return nullptr;
    try
    {
        return Adopt(klass->factory());
    }
    catch (const ScriptException& raised)
    {
        StoreException(exception, raised.Get());
    }
    catch (const std::bad_alloc&)
    {
    }
    return nullptr;
}

void RuntimeRunDefaultConstructor(Object* object, Object** exception)
{
    StoreException(exception, nullptr);
    if (object == nullptr)
        return;
    ScriptMethod* constructor = object->GetClass()->FindMethod(".ctor", 0);
    if (constructor != nullptr)
        RuntimeInvoke(constructor, object, nullptr, exception);
}

String* RuntimeNewString(const char* utf8)
{
    return String::NewUTF8(utf8);
}

Array* RuntimeArrayNew(ScriptClass* elementClass, uintptr_t length)
{
    try
    {
        return Array::New(elementClass, length);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

Object* RuntimeNewException(ScriptImage* image, const char* nameSpace, const char* name, const char* message)
{
    ScriptClass* klass = RuntimeClassFromName(image, nameSpace, name);
    if (klass == nullptr || klass->factory == nullptr || !klass->IsSubclassOf(Exception::StaticClass(), false))
        return nullptr;
    Exception* exception = static_cast<Exception*>(Adopt(klass->factory()));
    exception->m_Message = String::NewUTF8(message != nullptr ? message : "");
    return exception;
}

Object* RuntimeNewArgumentNullException(const char* parameterName)
{
    ArgumentNullException* exception = static_cast<ArgumentNullException*>(
        NewException("System", "ArgumentNullException", nullptr));
    std::string text = "Value cannot be null.";
    if (parameterName != nullptr && parameterName[0] != '\0')
    {
        text += "\nParameter name: ";
        text += parameterName;
        exception->m_ParamName = String::NewUTF8(parameterName);
    }
    exception->m_Message = String::NewUTF8(text.c_str());
    return exception;
}

// --- invocation ------------------------------------------------------------------------

Object* RuntimeInvoke(ScriptMethod* method, void* receiver, void** arguments, Object** exception)
{
    StoreException(exception, nullptr);
    if (method == nullptr)
        return nullptr;
    Object* object = nullptr;
    if (!method->IsStatic() && receiver != nullptr && !method->klass->IsValueType())
    {
        object = static_cast<Object*>(receiver);
        method = RuntimeObjectGetVirtualMethod(object, method);
    }
    // The receiver stays alive even if the method drops the last reference to
    // it (an engine object destroying its own peer).
    Ref<Object> pin(object);
    try
    {
        if (method->thunk == nullptr)
            RaiseNew("System", "MissingMethodException", method->name);
        return method->thunk(*method, receiver, arguments);
    }
    catch (const ScriptException& raised)
    {
        StoreException(exception, raised.Get());
    }
    catch (const std::bad_alloc&)
    {
        StoreException(exception, NewException("System", "OutOfMemoryException", "Out of memory."));
    }
    catch (const std::out_of_range& error)
    {
        StoreException(exception, NewException("System", "IndexOutOfRangeException", error.what()));
    }
    catch (const std::exception& error)
    {
        StoreException(exception, NewException("System", "Exception", error.what()));
    }
    return nullptr;
}

// --- internal calls ------------------------------------------------------------------

namespace
{
struct NameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

struct InternalCalls
{
    std::unordered_map<std::string, const void*, NameHash, std::equal_to<>> table;
    // Names registered with an argument list; with none, the exact lookup of
    // a name with '(' cannot hit and is skipped.
    size_t namesWithArguments = 0;
};

InternalCalls& Calls()
{
    static InternalCalls* calls = new InternalCalls();
    return *calls;
}
} // namespace

void RuntimeAddInternalCall(const char* name, const void* function)
{
    InternalCalls& calls = Calls();
    auto inserted = calls.table.try_emplace(name, nullptr);
    if (inserted.second && std::strchr(name, '(') != nullptr)
        ++calls.namesWithArguments;
    inserted.first->second = function;
}

const void* RuntimeResolveInternalCall(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const InternalCalls& calls = Calls();
    const std::string_view full(name);
    const size_t paren = full.find('(');
    if (paren == std::string_view::npos || calls.namesWithArguments != 0)
    {
        auto hit = calls.table.find(full);
        if (hit != calls.table.end())
            return hit->second;
        if (paren == std::string_view::npos)
            return nullptr;
    }
    auto hit = calls.table.find(full.substr(0, paren));
    return hit != calls.table.end() ? hit->second : nullptr;
}

const void* ResolveInternalCallOrRaise(const char* fullName)
{
    if (const void* function = RuntimeResolveInternalCall(fullName))
        return function;
    RaiseNew("System", "MissingMethodException", fullName);
}

// --- casts and array stores ------------------------------------------------------------

std::string RuntimeFormatInvalidCastMessage(const ScriptClass* source, const ScriptClass* target)
{
    return std::string("Unable to cast object of type '") + source->name + "' to type '" + target->name + "'.";
}

bool RuntimeIsAssignable(const Object* object, const ScriptClass* target)
{
    const ScriptClass* klass = object->GetClass();
    if (target->IsValueType() || (target->flags & kClassSealed) != 0)
        return klass == target;
    return klass->IsSubclassOf(target);
}

Object* RuntimeIsInstance(Object* object, ScriptClass* target)
{
    return object != nullptr && RuntimeIsAssignable(object, target) ? object : nullptr;
}

Object* RuntimeCastClass(Object* object, ScriptClass* target)
{
    if (object == nullptr || RuntimeIsAssignable(object, target))
        return object;
    RaiseNew("System", "InvalidCastException", RuntimeFormatInvalidCastMessage(object->GetClass(), target).c_str());
}

void RuntimeArrayStoreRef(Array* array, intptr_t index, Object* value)
{
    if (array == nullptr)
        ThrowNullReference();
    if (index < 0 || static_cast<uintptr_t>(index) >= array->Length())
        RaiseNew("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    if (!array->HoldsReferences() || (value != nullptr && !RuntimeIsAssignable(value, array->ElementClass())))
        RaiseNew("System", "ArrayTypeMismatchException",
                 "Attempted to access an element as a type incompatible with the array.");
    array->SetRef(static_cast<uintptr_t>(index), value);
}

// --- reachability walk ---------------------------------------------------------------

struct LivenessState
{
    ScriptClass* filter;
    int32_t maxCount;
    LivenessCallback callback;
    void* userData;
    WorldCallback startWorld;
    std::unordered_set<Object*> visited;
    std::vector<Object*> batch;
};

namespace
{
void Flush(LivenessState& state)
{
    if (!state.batch.empty() && state.callback != nullptr)
        state.callback(state.batch.data(), static_cast<int32_t>(state.batch.size()), state.userData);
    state.batch.clear();
}

void PushValueReferences(std::vector<Object*>& stack, const ScriptClass* klass, const char* value);

// The reference a field at `base` holds, or those inside the value it holds.
void PushFieldReferences(std::vector<Object*>& stack, const ScriptField* field, const char* base)
{
    if ((field->flags & kFieldStatic) != 0 || field->type == nullptr || field->type->klass == nullptr)
        return;
    const ScriptClass* type = field->type->klass;
    const char* at = base + field->offset;
    if (!type->IsValueType())
        stack.push_back(*reinterpret_cast<Object* const*>(at));
    else
        PushValueReferences(stack, type, at);
}

void PushValueReferences(std::vector<Object*>& stack, const ScriptClass* klass, const char* value)
{
    // Value fields are placed as in the boxed value, after the object
    // header. A value cannot hold itself, so the nesting ends.
    for (const ScriptField* field : klass->fields)
        PushFieldReferences(stack, field, value - sizeof(Object));
}

bool ValueHoldsReferences(const ScriptClass* klass)
{
    for (const ScriptField* field : klass->fields)
    {
        if ((field->flags & kFieldStatic) != 0 || field->type == nullptr || field->type->klass == nullptr)
            continue;
        const ScriptClass* type = field->type->klass;
        if (!type->IsValueType() || ValueHoldsReferences(type))
            return true;
    }
    return false;
}

void Walk(LivenessState& state, Object* root)
{
    std::vector<Object*> stack{root};
    while (!stack.empty())
    {
        Object* object = stack.back();
        stack.pop_back();
        if (object == nullptr || !state.visited.insert(object).second)
            continue;
        ScriptClass* klass = object->GetClass();
        if (state.filter == nullptr || klass->IsSubclassOf(state.filter))
        {
            state.batch.push_back(object);
            if (static_cast<int32_t>(state.batch.size()) >= state.maxCount)
                Flush(state);
        }
        if (klass->kind & kKindArray)
        {
            Array* array = static_cast<Array*>(object);
            const ScriptClass* element = array->ElementClass();
            if (array->HoldsReferences())
                for (uintptr_t i = 0; i < array->Length(); ++i)
                    stack.push_back(array->GetRef(i));
            else if (element != nullptr && ValueHoldsReferences(element))
                for (uintptr_t i = 0; i < array->Length(); ++i)
                    PushValueReferences(stack, element, static_cast<const char*>(array->ElementAddress(i)));
            continue;
        }
        for (ScriptClass* c = klass; c != nullptr; c = c->parent)
            for (const ScriptField* field : c->fields)
                PushFieldReferences(stack, field, reinterpret_cast<const char*>(object));
    }
}
} // namespace

LivenessState* RuntimeLivenessBegin(ScriptClass* filter, int32_t maxCount, LivenessCallback callback, void* userData,
                                    WorldCallback stopWorld, WorldCallback startWorld)
{
    if (stopWorld != nullptr)
        stopWorld();
    return new LivenessState{filter, maxCount > 0 ? maxCount : 1, callback, userData, startWorld, {}, {}};
}

void RuntimeLivenessFromRoot(Object* root, LivenessState* state)
{
    if (state != nullptr)
        Walk(*state, root);
}

void RuntimeLivenessFromStatics(LivenessState* state)
{
    if (state == nullptr)
        return;
    std::unordered_map<Object*, uint32_t> strong;
    RuntimeGCHandleCountStrong(strong);
    for (const auto& [object, handles] : strong)
        if (object != nullptr && object->GetRefCount() > handles)
            Walk(*state, object);
}

void RuntimeLivenessEnd(LivenessState* state)
{
    if (state == nullptr)
        return;
    Flush(*state);
    if (state->startWorld != nullptr)
        state->startWorld();
    delete state;
}
} // namespace sys
