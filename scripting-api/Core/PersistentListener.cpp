#include "scripting-api/Core/PersistentListener.h"

#include <climits>
#include <cstring>
#include <set>
#include <string_view>

#include "Runtime/Scripting/ScriptingClassProxyList.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/BrumeEvent.h"
#include "scripting-api/Core/Object.h"
#include "scripting-api/Core/ScriptableObject.h"
#include "scripting-api/Core/StringFormatter.h"

namespace BrumeEngine::Events
{
namespace
{
constexpr const char* kCoreModuleAssembly = "BrumeEngine.CoreModule, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// The engine's single assembly: every module's classes answer to it.
constexpr std::string_view kEngineAssembly = "BrumeEngine";
constexpr std::string_view kModuleMarker = ", BrumeEngine.";
constexpr std::string_view kModuleSuffix = "Module";

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// "Ns.Outer+Inner" in one image; nested classes by '+'.
sys::ScriptClass* FindInImage(sys::ScriptImage* image, std::string_view fullName)
{
    if (image == nullptr || fullName.empty())
        return nullptr;
    const size_t plus = fullName.find('+');
    const std::string_view outerName = fullName.substr(0, plus);
    const size_t dot = outerName.rfind('.');
    const std::string nameSpace(dot == std::string_view::npos ? std::string_view() : outerName.substr(0, dot));
    const std::string name(dot == std::string_view::npos ? outerName : outerName.substr(dot + 1));
    sys::ScriptClass* klass = sys::RuntimeClassFromName(image, nameSpace.c_str(), name.c_str());
    std::string_view rest = plus == std::string_view::npos ? std::string_view() : fullName.substr(plus + 1);
    while (klass != nullptr && !rest.empty())
    {
        const size_t next = rest.find('+');
        const std::string_view inner = rest.substr(0, next);
        sys::ScriptClass* found = nullptr;
        for (sys::ScriptClass* nested : klass->nested)
            if (inner == nested->name)
                found = nested;
        klass = found;
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    return klass;
}

sys::ScriptImage* FindAssembly(std::string_view assembly)
{
    const std::string name(assembly);
    if (sys::ScriptImage* image = sys::RuntimeAssemblyFind(name.c_str()))
        return image;
    return sys::RuntimeAssemblyFind((name + ".dll").c_str());
}

// The engine assembly forwards to its modules.
sys::ScriptClass* FindInEngine(std::string_view fullName)
{
    static const std::set<std::string> modules = [] {
        std::set<std::string> names{"Core"};
#define BRUME_PROXY(module, ns, name) names.insert(#module);
        BRUME_SCRIPTING_PROXY_LIST
#undef BRUME_PROXY
        return names;
    }();
    if (sys::ScriptClass* klass = FindInImage(FindAssembly("BrumeEngine.dll"), fullName))
        return klass;
    for (const std::string& module : modules)
        if (sys::ScriptClass* klass = FindInImage(FindAssembly("BrumeEngine." + module + "Module.dll"), fullName))
            return klass;
    return nullptr;
}

// The class lookup by assembly-qualified name: case-sensitive, never
// raising. Without an assembly part the class library is searched.
sys::ScriptClass* LookUpType(std::string_view text)
{
    const size_t comma = text.find(',');
    const std::string_view fullName = Trim(text.substr(0, comma));
    if (comma == std::string_view::npos)
        return FindInImage(sys::RuntimeGetCorlib(), fullName);
    std::string_view assembly = text.substr(comma + 1);
    assembly = Trim(assembly.substr(0, assembly.find(',')));
    if (assembly == kEngineAssembly)
        return FindInEngine(fullName);
    return FindInImage(FindAssembly(assembly), fullName);
}

} // namespace

// --- type names ------------------------------------------------------------------------------

std::string TrimAssemblyQualifiedName(std::string name)
{
    if (name.empty())
        return name;
    size_t cut = INT_MAX;
    for (const char* marker : {", Version=", ", Culture=", ", PublicKeyToken="})
    {
        const size_t at = name.find(marker);
        if (at != std::string::npos && at < cut)
            cut = at;
    }
    if (cut != INT_MAX)
        name.resize(cut);
    const size_t module = name.find(kModuleMarker);
    if (module == std::string::npos || !std::string_view(name).ends_with(kModuleSuffix))
        return name;
    name.resize(module);
    name += ", ";
    name += kEngineAssembly;
    return name;
}

void ListenerArguments::TrimTypeName()
{
    sys::String* name = m_ObjectArgumentAssemblyTypeName.Get();
    if (name == nullptr || name->Length() == 0)
        return;
    const std::string text = ToUTF8(name);
    const std::string trimmed = TrimAssemblyQualifiedName(text);
    if (trimmed != text)
        m_ObjectArgumentAssemblyTypeName = sys::String::NewUTF8(trimmed.c_str());
}

sys::ScriptClass* ResolveStoredTypeName(sys::String* name)
{
    const std::string text = ToUTF8(name);
    if (text.empty())
        return nullptr;
    if (text.find(',') == std::string::npos)
    {
        if (sys::ScriptClass* klass = LookUpType(text + ", " + kCoreModuleAssembly))
            return klass;
    }
    return LookUpType(text);
}

std::string AssemblyQualifiedName(const sys::ScriptClass* klass)
{
    std::string name = klass->name;
    const sys::ScriptClass* outer = klass;
    for (; outer->declaringClass != nullptr; outer = outer->declaringClass)
        name = std::string(outer->declaringClass->name) + "+" + name;
    if (outer->nameSpace[0] != '\0')
        name = std::string(outer->nameSpace) + "." + name;
    std::string assembly = outer->image != nullptr ? outer->image->assemblyName : "";
    if (std::string_view(assembly).ends_with(".dll"))
        assembly.resize(assembly.size() - 4);
    return name + ", " + assembly + ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
}

sys::ScriptClass* ObjectArgumentClass(const ListenerArguments* arguments)
{
    sys::String* name = arguments->get_objectArgumentTypeName();
    if (name != nullptr && name->Length() > 0)
        if (sys::ScriptClass* klass = ResolveStoredTypeName(name))
            return klass;
    return BrumeEngine::Object::StaticClass();
}

// --- records -----------------------------------------------------------------------------------

PersistentListener::PersistentListener() : m_Arguments(sys::New<ListenerArguments>())
{
}

bool PersistentListener::IsBindable() const
{
    return BrumeEngine::Object::AreDifferent(m_Target.Get(), nullptr) && m_MethodName.Get() != nullptr &&
           m_MethodName->Length() > 0;
}

sys::Ref<ListenerCallBase> PersistentListener::CreateCall(BrumeEventBase* event)
{
    if (event == nullptr || m_CallState == kListenerCallDisabled)
        return nullptr;
    sys::ScriptMethod* method = event->FindListenerMethodFor(this);
    if (method == nullptr)
        return nullptr;
    BrumeEngine::Object* target = m_Target.Get();
    ListenerArguments* arguments = m_Arguments.Get();
    switch (m_Mode)
    {
        case kListenerEventSignature:
            return event->GetDelegate(target, method);
        case kListenerNoArgument:
            return sys::New<ListenerCall>(target, method);
        case kListenerObjectArgument:
            return CreateObjectArgumentCall(target, method, arguments);
        case kListenerIntArgument:
            return sys::New<FixedArgListenerCall<int32_t>>(target, method, arguments->get_intArgument());
        case kListenerFloatArgument:
            return sys::New<FixedArgListenerCall<float>>(target, method, arguments->get_floatArgument());
        case kListenerStringArgument:
            return sys::New<FixedArgListenerCall<sys::String*>>(target, method, arguments->get_stringArgument());
        case kListenerBoolArgument:
            return sys::New<FixedArgListenerCall<bool>>(target, method, arguments->get_boolArgument());
        default:
            return nullptr;
    }
}

sys::Ref<ListenerCallBase> PersistentListener::CreateObjectArgumentCall(sys::Object* target, sys::ScriptMethod* method,
                                                                        ListenerArguments* arguments)
{
    if (arguments == nullptr)
        sys::ThrowNullReference();
    sys::ScriptClass* argumentClass = ObjectArgumentClass(arguments);
    // Reference arguments share the call over sys::Object; the argument's
    // class stands in for the closed generic's parameter type. A value the
    // type does not accept becomes null whether or not its native object
    // lives: the method must never get an object of another class.
    sys::Object* value = arguments->get_objectArgument();
    if (value != nullptr && !sys::RuntimeIsAssignable(value, argumentClass))
        value = nullptr;
    return sys::New<FixedArgListenerCall<sys::Object*>>(target, method, value, argumentClass);
}

// --- group -----------------------------------------------------------------------------------

PersistentListenerGroup::PersistentListenerGroup() : m_Calls(sys::New<sys::List>())
{
}

int32_t PersistentListenerGroup::get_Count() const
{
    return m_Calls->m_Size;
}

PersistentListener* PersistentListenerGroup::GetAt(int32_t index) const
{
    if (index < 0 || index >= m_Calls->m_Size)
        sys::RaiseNew("System", "ArgumentOutOfRangeException",
                      "Index was out of range. Must be non-negative and less than the size of the collection.");
    return static_cast<PersistentListener*>(m_Calls->m_Items->GetRef(static_cast<uintptr_t>(index)));
}

void PersistentListenerGroup::Add(PersistentListener* listener)
{
    sys::List* list = m_Calls.Get();
    const uintptr_t capacity = list->m_Items ? list->m_Items->Length() : 0;
    if (static_cast<uintptr_t>(list->m_Size) == capacity)
    {
        sys::Ref<sys::Array> grown(sys::Array::New(PersistentListener::StaticClass(), capacity == 0 ? 4 : capacity * 2));
        for (uintptr_t i = 0; i < capacity; ++i)
            grown->SetRef(i, list->m_Items->GetRef(i));
        list->m_Items = grown;
    }
    list->m_Items->SetRef(static_cast<uintptr_t>(list->m_Size++), listener);
    ++list->m_Version;
}

void PersistentListenerGroup::BindAll(ListenerCallList& calls, BrumeEventBase* event)
{
    const size_t before = calls.PersistentCount();
    try
    {
        for (int32_t i = 0; i < get_Count(); ++i)
        {
            // The record is held: a call's constructor may run script code.
            sys::Ref<PersistentListener> record(GetAt(i));
            if (!record || !record->IsBindable())
                continue;
            if (sys::Ref<ListenerCallBase> call = record->CreateCall(event))
                calls.AddPersistent(call.Get());
        }
    }
    catch (...)
    {
        calls.TruncatePersistent(before);
        throw;
    }
}
} // namespace BrumeEngine::Events

using namespace BrumeEngine::Events;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_CLASS_IMPL(ListenerArguments, kCoreModule, "BrumeEngine.Events", [](sys::ClassBuilder<ListenerArguments>& c) {
    c.Flags(sys::kClassSerializable)
        .Implements(BrumeEngine::ISerializationCallbackReceiver::StaticClass())
        .Field("m_ObjectArgument", &ListenerArguments::m_ObjectArgument, sys::kFieldPrivate)
        .Attribute<BrumeEngine::SerializeField>()
        .Field("m_ObjectArgumentAssemblyTypeName", &ListenerArguments::m_ObjectArgumentAssemblyTypeName, sys::kFieldPrivate)
        .Attribute<BrumeEngine::SerializeField>()
        .Field("m_IntArgument", &ListenerArguments::m_IntArgument, sys::kFieldPrivate)
        .Attribute<BrumeEngine::SerializeField>()
        .Field("m_FloatArgument", &ListenerArguments::m_FloatArgument, sys::kFieldPrivate)
        .Attribute<BrumeEngine::SerializeField>()
        .Field("m_StringArgument", &ListenerArguments::m_StringArgument, sys::kFieldPrivate)
        .Attribute<BrumeEngine::SerializeField>()
        .Field("m_BoolArgument", &ListenerArguments::m_BoolArgument, sys::kFieldPrivate)
        .Attribute<BrumeEngine::SerializeField>()
        .Method("OnBeforeSerialize", &ListenerArguments::BeforeSerialize)
        .Method("OnAfterDeserialize", &ListenerArguments::AfterDeserialize);
})
BRUME_SCRIPT_CLASS_IMPL(PersistentListener, kCoreModule, "BrumeEngine.Events", [](sys::ClassBuilder<PersistentListener>& c) {
    c.Flags(sys::kClassSerializable)
        .Field("m_Target", &PersistentListener::m_Target, sys::kFieldPrivate)
        .Attribute<BrumeEngine::SerializeField>()
        .Field("m_MethodName", &PersistentListener::m_MethodName, sys::kFieldPrivate)
        .Attribute<BrumeEngine::SerializeField>()
        .Field("m_Mode", &PersistentListener::m_Mode, sys::kFieldPrivate)
        .Attribute<BrumeEngine::SerializeField>()
        .Field("m_Arguments", &PersistentListener::m_Arguments, sys::kFieldPrivate)
        .Attribute<BrumeEngine::SerializeField>()
        .Field("m_CallState", &PersistentListener::m_CallState, sys::kFieldPrivate)
        .Attribute<BrumeEngine::SerializeField>();
})
BRUME_SCRIPT_CLASS_IMPL(PersistentListenerGroup, kCoreModule, "BrumeEngine.Events",
                        [](sys::ClassBuilder<PersistentListenerGroup>& c) {
                            c.Flags(sys::kClassSerializable)
                                .Field("m_Calls", &PersistentListenerGroup::m_Calls,
                                       &sys::List::ClassOf(PersistentListener::StaticClass())->byValue, sys::kFieldPrivate)
                                .Attribute<BrumeEngine::SerializeField>();
                        })
