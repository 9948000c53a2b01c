#pragma once
// Seam until the animation runtime lands: the interface through which it
// reads and writes animated properties of components, and the two records
// it hands to a binding (the hashed curve key and the bound property). The
// real animation module replaces this file.
#include <cstdint>

struct TypeRecord;

// The key of an animated curve in hashed form.
struct GenericBinding
{
    uint32_t path = 0;      // CRC-32 of the transform path
    uint32_t attribute = 0; // CRC-32 of the attribute name, or what a binding writes
    int32_t script = 0;     // instance id of the script of a script field
    int32_t typeID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
    // Set by the binding that resolves the attribute; not stored in clips.
    uint8_t isIntCurve = 0;
};

// One property bound for playback.
struct BoundCurve
{
    void* valueAddress = nullptr;
    int32_t kind = 0;
    class IAnimationBinding* binding = nullptr;
    void* targetObject = nullptr;
    // Which property of a custom binding; set when the binding is resolved.
    int32_t propertyIndex = 0;
};

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float ReadFloatValue(const BoundCurve& bound) const = 0;
    virtual void WriteFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void WriteReferenceValue(const BoundCurve& bound, int32_t instanceID) const = 0;
    virtual int32_t ReadReferenceValue(const BoundCurve& bound) const = 0;
    // Accepts the attribute name and may rewrite the binding's attribute word.
    virtual bool ResolveAttribute(const char* attribute, bool isObjectReference, GenericBinding& binding) const = 0;
    // The value type of a resolved binding (null when none); fills the bound
    // curve's property index.
    virtual const TypeRecord* GetBoundValueType(void* target, const GenericBinding& binding, BoundCurve& bound) const = 0;
};
