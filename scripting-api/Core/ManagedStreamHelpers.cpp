#include "scripting-api/Core/ManagedStreamHelpers.h"

#include <cstring>

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine
{
namespace
{
constexpr const char* kStreamParameter = "stream";
constexpr const char* kAddressParameter = "returnValueAddress";

void CheckReturnAddress(intptr_t returnValueAddress)
{
    if (returnValueAddress == 0)
        RaiseArgumentException("Return value address cannot be 0.", kAddressParameter);
}

[[noreturn]] void RaiseOutOfRange(const char* parameterName)
{
    sys::ArgumentException* exception = static_cast<sys::ArgumentException*>(
        sys::NewException("System", "ArgumentOutOfRangeException", "Non-negative number required."));
    exception->m_ParamName = sys::String::NewUTF8(parameterName);
    sys::Raise(exception);
}
} // namespace

void ManagedStreamHelpers::CheckReadableSeekableStream(sys::Stream* stream)
{
    if (stream == nullptr)
    {
        sys::ArgumentException* exception = static_cast<sys::ArgumentException*>(
            sys::NewException("System", "ArgumentNullException", "Managed stream must not be null."));
        exception->m_ParamName = sys::String::NewUTF8(kStreamParameter);
        sys::Raise(exception);
    }
    if (!stream->get_CanRead())
        RaiseArgumentException("Managed stream must be readable.", kStreamParameter);
    if (!stream->get_CanSeek())
        RaiseArgumentException("Managed stream must be seekable.", kStreamParameter);
}

void ManagedStreamHelpers::ManagedStreamRead(sys::Array* buffer, int32_t offset, int32_t count, sys::Stream* stream,
                                             intptr_t returnValueAddress)
{
    CheckReturnAddress(returnValueAddress);
    CheckReadableSeekableStream(stream);
    if (buffer == nullptr)
        RaiseArgumentNullException("buffer");
    if (offset < 0)
        RaiseOutOfRange("offset");
    if (count < 0)
        RaiseOutOfRange("count");
    if (static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) > buffer->Length())
        RaiseArgumentException("Offset and length were out of bounds for the array or count is greater than the "
                               "number of elements from index to the end of the source collection.");
    *reinterpret_cast<int32_t*>(returnValueAddress) = stream->Read(buffer, offset, count);
}

void ManagedStreamHelpers::ManagedStreamSeek(int64_t offset, uint32_t origin, sys::Stream* stream,
                                             intptr_t returnValueAddress)
{
    CheckReturnAddress(returnValueAddress);
    CheckReadableSeekableStream(stream);
    *reinterpret_cast<int64_t*>(returnValueAddress) = stream->Seek(offset, static_cast<int32_t>(origin));
}

void ManagedStreamHelpers::ManagedStreamLength(sys::Stream* stream, intptr_t returnValueAddress)
{
    CheckReturnAddress(returnValueAddress);
    CheckReadableSeekableStream(stream);
    *reinterpret_cast<int64_t*>(returnValueAddress) = stream->get_Length();
}

namespace
{
// Strings by text, boxed values by their bytes, anything else by identity.
bool ValuesEqual(sys::Object* a, sys::Object* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->GetClass() != b->GetClass())
        return false;
    if (a->GetClass() == sys::String::StaticClass())
    {
        sys::String* x = static_cast<sys::String*>(a);
        sys::String* y = static_cast<sys::String*>(b);
        return x->Length() == y->Length() &&
               std::memcmp(x->Chars(), y->Chars(), static_cast<size_t>(x->Length()) * sizeof(char16_t)) == 0;
    }
    if (a->GetClass()->IsValueType())
        return std::memcmp(sys::Unbox(a), sys::Unbox(b), static_cast<size_t>(a->GetClass()->valueSize)) == 0;
    return false;
}

int32_t IdentityHash(const void* object)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(object);
    return static_cast<int32_t>(static_cast<uint32_t>(address >> 4) ^ static_cast<uint32_t>(address >> 36));
}
} // namespace

bool DefaultArgumentAttribute::Equals(sys::Object* other) const
{
    if (other == nullptr || !other->IsInstanceOf(DefaultArgumentAttribute::StaticClass()))
        return false;
    sys::Object* otherValue = static_cast<DefaultArgumentAttribute*>(other)->m_Value.Get();
    if (m_Value.Get() == nullptr)
        return otherValue == nullptr;
    return ValuesEqual(m_Value.Get(), otherValue);
}

int32_t DefaultArgumentAttribute::GetHashCode() const
{
    sys::Object* value = m_Value.Get();
    if (value == nullptr)
        return IdentityHash(this);
    if (value->GetClass() == sys::String::StaticClass())
    {
        sys::String* text = static_cast<sys::String*>(value);
        uint32_t hash = 2166136261u;
        for (int32_t i = 0; i < text->Length(); ++i)
            hash = (hash ^ text->Chars()[i]) * 16777619u;
        return static_cast<int32_t>(hash);
    }
    return IdentityHash(value);
}

ObjectMissingException::ObjectMissingException()
{
    m_Message = sys::String::NewUTF8("The object is missing.");
}

ObjectMissingException::ObjectMissingException(sys::String* message)
{
    m_Message = message;
}
} // namespace BrumeEngine

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_CLASS_IMPL(ManagedStreamHelpers, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<ManagedStreamHelpers>& c) {
    c.Method("ManagedStreamRead", &ManagedStreamHelpers::ManagedStreamRead)
        .Method("ManagedStreamSeek", &ManagedStreamHelpers::ManagedStreamSeek)
        .Method("ManagedStreamLength", &ManagedStreamHelpers::ManagedStreamLength);
})
BRUME_SCRIPT_CLASS_IMPL(InspectorHeaderAttribute, kCoreModule, "BrumeEngine",
                        [](sys::ClassBuilder<InspectorHeaderAttribute>& c) {
                            c.Field("header", &InspectorHeaderAttribute::header);
                        })
BRUME_SCRIPT_CLASS_IMPL(HideInInspector, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<HideInInspector>&) {})
BRUME_SCRIPT_CLASS_IMPL(ImageEffectMarkerAttribute, kCoreModule, "BrumeEngine",
                        [](sys::ClassBuilder<ImageEffectMarkerAttribute>&) {})
BRUME_SCRIPT_CLASS_IMPL(DocumentationExcludedAttribute, kCoreModule, "BrumeEngine.Internal",
                        [](sys::ClassBuilder<DocumentationExcludedAttribute>&) {})
BRUME_SCRIPT_CLASS_IMPL(DefaultArgumentAttribute, kCoreModule, "BrumeEngine.Internal",
                        [](sys::ClassBuilder<DefaultArgumentAttribute>& c) {
                            c.Field("m_Value", &DefaultArgumentAttribute::m_Value, sys::kFieldPrivate);
                        })
BRUME_SCRIPT_CLASS_IMPL(ObjectMissingException, kCoreModule, "BrumeEngine",
                        [](sys::ClassBuilder<ObjectMissingException>& c) {
                            c.Field("_HResult", &ObjectMissingException::m_HResult, sys::kFieldPrivate);
                        })
