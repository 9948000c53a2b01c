#include "serialize/CommonStrings.h"

#include <cstring>

#include "Runtime/Containers/HashFunctions.h"

namespace CommonStrings
{
namespace
{
// 21 buckets keyed by the FNV-1a hash of the text; each bucket lists table
// indices, chained through `next`.
constexpr uint32_t kBucketCount = 21;
constexpr uint8_t kNone = 0xFF;

struct HashIndex
{
    uint8_t head[kBucketCount];
    uint8_t next[kCount];

    HashIndex()
    {
        std::memset(head, kNone, sizeof(head));
        // Inserted back to front so each chain lists names in table order.
        for (uint32_t i = kCount; i-- > 0;)
        {
            const char* text = kBuffer + kOffsets.offsets[i];
            uint32_t bucket = FNV1aHash32(text) % kBucketCount;
            next[i] = head[bucket];
            head[bucket] = static_cast<uint8_t>(i);
        }
    }
};

const HashIndex& GetIndex()
{
    static const HashIndex index;
    return index;
}
} // namespace

const char* Find(const char* text)
{
    if (text == nullptr)
        return nullptr;
    if (Contains(text))
        return text;
    const HashIndex& index = GetIndex();
    for (uint8_t i = index.head[FNV1aHash32(text) % kBucketCount]; i != kNone; i = index.next[i])
    {
        const char* name = kBuffer + kOffsets.offsets[i];
        if (std::strcmp(name, text) == 0)
            return name;
    }
    return nullptr;
}

bool Equals(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (Contains(a) && Contains(b))
        return false;
    return std::strcmp(a, b) == 0;
}
} // namespace CommonStrings
