#pragma once
// The stored form of a box: "m_Center" and "m_Extent".
#include "Runtime/GfxDevice/Intersection.h"
#include "serialize/CommonStrings.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/SerializeTraits.h"

template<>
struct SerializeTraits<AABB>
{
    static const char* GetTypeString() { return COMMON_STRING(AABB); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return false; }
    static constexpr uint32_t MinimumStreamSize() { return 24; }
    template<class TransferFunction>
    static void Transfer(AABB& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.m_Center, "m_Center");
        transfer.Transfer(value.m_Extent, "m_Extent");
    }
};
