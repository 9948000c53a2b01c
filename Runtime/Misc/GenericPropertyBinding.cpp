#include "Runtime/Misc/GenericPropertyBinding.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CRC32.h"

void GenericPropertyBinding::RegisterProperty(const char* name, const TypeRecord* valueType, Getter getter, Setter setter,
                                              uint8_t flags)
{
    if (m_Count >= kMaxProperties)
    {
        LOG_ERROR("GenericPropertyBinding holds at most %u properties; '%s' was not registered", kMaxProperties, name);
        return;
    }
    m_NameHashes[m_Count] = ComputeCRC32(name, std::strlen(name));
    m_Getters[m_Count] = getter;
    m_Setters[m_Count] = setter;
    m_ValueTypes[m_Count] = valueType;
    m_Flags[m_Count] = flags;
    ++m_Count;
}

int GenericPropertyBinding::FindProperty(uint32_t hash) const
{
    for (uint32_t i = 0; i < m_Count; ++i)
        if (m_NameHashes[i] == hash)
            return static_cast<int>(i);
    return -1;
}

float GenericPropertyBinding::ReadFloatValue(const BoundCurve& bound) const
{
    const uint32_t i = static_cast<uint32_t>(bound.propertyIndex);
    return i < m_Count ? m_Getters[i](bound.targetObject, bound) : 0.0f;
}

void GenericPropertyBinding::WriteFloatValue(const BoundCurve& bound, float value) const
{
    const uint32_t i = static_cast<uint32_t>(bound.propertyIndex);
    if (i < m_Count)
        m_Setters[i](bound.targetObject, bound, value);
}

bool GenericPropertyBinding::ResolveAttribute(const char* attribute, bool isObjectReference, GenericBinding& binding) const
{
    const uint32_t hash = ComputeCRC32(attribute, std::strlen(attribute));
    const int i = FindProperty(hash);
    if (i < 0 || isObjectReference)
        return false;
    binding.attribute = hash;
    binding.isIntCurve = m_Flags[i];
    return true;
}

const TypeRecord* GenericPropertyBinding::GetBoundValueType(void*, const GenericBinding& binding, BoundCurve& bound) const
{
    const int i = FindProperty(binding.attribute);
    if (i < 0 || binding.isPPtrCurve)
        return nullptr;
    bound.propertyIndex = i;
    return m_ValueTypes[i];
}
