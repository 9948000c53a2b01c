#pragma once
// A Hash128 field ("Hash128": its 16 bytes in memory order, "bytes[0]" to
// "bytes[15]").
#include <cstdint>
#include <cstring>

#include "Runtime/Utilities/Hash128.h"

struct StoredHash128
{
    static const char* GetTypeString() { return "Hash128"; }
    uint8_t bytes[16] = {};
    StoredHash128() = default;
    explicit StoredHash128(const Hash128& hash) { std::memcpy(bytes, hash.u32, sizeof(bytes)); }
    Hash128 Get() const
    {
        Hash128 hash;
        std::memcpy(hash.u32, bytes, sizeof(bytes));
        return hash;
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]", "bytes[4]",  "bytes[5]",
                                               "bytes[6]",  "bytes[7]",  "bytes[8]",  "bytes[9]", "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
};

template<class TransferFunction>
void TransferHash(Hash128& hash, const char* name, TransferFunction& transfer)
{
    StoredHash128 stored(hash);
    transfer.Transfer(stored, name);
    if constexpr (TransferFunction::IsReading())
        hash = stored.Get();
}
