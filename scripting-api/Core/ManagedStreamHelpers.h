#pragma once
// Small classes of the core module without bound calls: the callbacks with
// which the engine reads, seeks and measures a scripting stream (found by
// name: "ManagedStreamRead", "ManagedStreamSeek", "ManagedStreamLength"),
// data-only attributes and ObjectMissingException.
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace BrumeEngine
{
class ManagedStreamHelpers : public sys::Object
{
    BRUME_SCRIPT_CLASS(ManagedStreamHelpers, sys::Object)
public:
    // ArgumentNullException for null; ArgumentException when it cannot read
    // or cannot seek.
    static void CheckReadableSeekableStream(sys::Stream* stream);
    // Each checks the result address first (ArgumentException for 0, before
    // the stream is looked at), then the stream, and writes its result
    // through the address. A read range outside the buffer is refused as the
    // class library's stream refuses it: negative offset or count
    // ArgumentOutOfRangeException, beyond the end ArgumentException; nothing
    // is read.
    static void ManagedStreamRead(sys::Array* buffer, int32_t offset, int32_t count, sys::Stream* stream,
                                  intptr_t returnValueAddress);
    static void ManagedStreamSeek(int64_t offset, uint32_t origin, sys::Stream* stream, intptr_t returnValueAddress);
    static void ManagedStreamLength(sys::Stream* stream, intptr_t returnValueAddress);
};

class InspectorHeaderAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(InspectorHeaderAttribute, sys::Attribute)
public:
    InspectorHeaderAttribute() = default;
    explicit InspectorHeaderAttribute(sys::String* header) : header(header) {}
    sys::Ref<sys::String> header;
};

class HideInInspector : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(HideInInspector, sys::Attribute)
};

class ImageEffectMarkerAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(ImageEffectMarkerAttribute, sys::Attribute)
};

class DocumentationExcludedAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(DocumentationExcludedAttribute, sys::Attribute)
};

// The default value of an optional parameter, as text ("0", "-1", "null").
class DefaultArgumentAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(DefaultArgumentAttribute, sys::Attribute)
public:
    DefaultArgumentAttribute() = default;
    explicit DefaultArgumentAttribute(sys::Object* value) : m_Value(value) {}
    sys::Object* get_Value() const { return m_Value.Get(); }
    // Only another DefaultArgumentAttribute; two null values are equal.
    bool Equals(sys::Object* other) const;
    int32_t GetHashCode() const;
    sys::Ref<sys::Object> m_Value;
};

class ObjectMissingException : public sys::SystemException
{
    BRUME_SCRIPT_CLASS(ObjectMissingException, sys::SystemException)
public:
    static constexpr int32_t kHResult = static_cast<int32_t>(0x80004003u);
    ObjectMissingException();
    explicit ObjectMissingException(sys::String* message);
    int32_t m_HResult = kHResult;
};
} // namespace BrumeEngine
