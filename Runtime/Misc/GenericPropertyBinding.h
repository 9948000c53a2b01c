#pragma once
// Lets the animation system drive plain float fields of engine components by
// name: a module registers up to 16 properties under their serialized names
// (found by the CRC-32 of the name) with a getter and a setter, and hands
// the binding to the animation module for its component class.
#include <cstdint>

#include "Runtime/Animation/IAnimationBinding.h"

class GenericPropertyBinding : public IAnimationBinding
{
public:
    static constexpr uint32_t kMaxProperties = 16;
    typedef float (*Getter)(void* target, const BoundCurve& bound);
    typedef void (*Setter)(void* target, const BoundCurve& bound, float value);

    // The caller keeps to kMaxProperties registrations; further ones are
    // refused.
    void RegisterProperty(const char* name, const TypeRecord* valueType, Getter getter, Setter setter, uint8_t flags);

    float ReadFloatValue(const BoundCurve& bound) const override;
    void WriteFloatValue(const BoundCurve& bound, float value) const override;
    void WriteReferenceValue(const BoundCurve&, int32_t) const override {}
    int32_t ReadReferenceValue(const BoundCurve&) const override { return 0; }
    // Object-reference curves are refused; two names with one hash resolve
    // to the first registered.
    bool ResolveAttribute(const char* attribute, bool isObjectReference, GenericBinding& binding) const override;
    const TypeRecord* GetBoundValueType(void* target, const GenericBinding& binding, BoundCurve& bound) const override;

    uint32_t GetPropertyCount() const { return m_Count; }

private:
    // -1 when no property has the hash.
    int FindProperty(uint32_t hash) const;

    uint32_t m_NameHashes[kMaxProperties] = {};
    Getter m_Getters[kMaxProperties] = {};
    Setter m_Setters[kMaxProperties] = {};
    const TypeRecord* m_ValueTypes[kMaxProperties] = {};
    uint8_t m_Flags[kMaxProperties] = {};
    uint32_t m_Count = 0;
};
