#pragma once
// Vectors and rotations as serialized fields: "Vector3f" ("x", "y", "z") and
// "Quaternionf" ("x", "y", "z", "w"), each component a 4-byte "float". Their
// type-tree node carries kMathValueMetaFlag. A stored component that is
// absent leaves the value's component as it was; one stored under another
// type goes through the reader's converter.
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "serialize/SerializeTraits.h"

constexpr uint32_t kMathValueMetaFlag = 0x200000;

template<class T, int Components>
struct SerializeTraitsForFloatComponents
{
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return false; }
    static constexpr uint32_t MinimumStreamSize() { return 4 * Components; }

    template<class TransferFunction>
    static void Transfer(T& value, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.GetActiveNode(); })
            transfer.GetActiveNode().metaFlags |= kMathValueMetaFlag;
        static const char* const kNames[4] = {"x", "y", "z", "w"};
        for (int i = 0; i < Components; ++i)
            transfer.Transfer(value[i], kNames[i]);
    }
};

template<>
struct SerializeTraits<Vector3f> : SerializeTraitsForFloatComponents<Vector3f, 3>
{
    static const char* GetTypeString() { return COMMON_STRING(Vector3f); }
};

template<>
struct SerializeTraits<Quaternionf> : SerializeTraitsForFloatComponents<Quaternionf, 4>
{
    static const char* GetTypeString() { return COMMON_STRING(Quaternionf); }
};
