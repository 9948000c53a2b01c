#pragma once
// A serialized reference to a byte range of an external resource file
// (audio and video clips stream their data from one).
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "serialize/TransferUtility.h"

struct StreamedResource
{
    DECLARE_SERIALIZE(StreamedResource)

    core::string m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    bool operator==(const StreamedResource& other) const
    {
        return m_Offset == other.m_Offset && m_Size == other.m_Size && m_Source == other.m_Source;
    }
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }
};
