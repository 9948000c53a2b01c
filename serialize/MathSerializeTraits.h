#pragma once
// Vectors and rotations as serialized fields: "Vector3f" ("x", "y", "z") and
// "Quaternionf" ("x", "y", "z", "w"), each component a 4-byte "float". Their
// type-tree node carries kMathValueMetaFlag. Also "Vector2f", "ColorRGBA"
// and "GUID", which carry no flag. A stored component that is
// absent leaves the value's component as it was; one stored under another
// type goes through the reader's converter.
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/GUID.h"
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

template<>
struct SerializeTraits<Vector2f>
{
    static const char* GetTypeString() { return COMMON_STRING(Vector2f); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return false; }
    static constexpr uint32_t MinimumStreamSize() { return 8; }
    template<class TransferFunction>
    static void Transfer(Vector2f& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
    }
};

// "ColorRGBA": "r", "g", "b", "a", each a 4-byte "float".
template<>
struct SerializeTraits<ColorRGBAf>
{
    static const char* GetTypeString() { return COMMON_STRING(ColorRGBA); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return false; }
    static constexpr uint32_t MinimumStreamSize() { return 16; }
    template<class TransferFunction>
    static void Transfer(ColorRGBAf& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.r, "r");
        transfer.Transfer(value.g, "g");
        transfer.Transfer(value.b, "b");
        transfer.Transfer(value.a, "a");
    }
};

// "GUID": its four 32-bit words "data[0]" to "data[3]".
template<>
struct SerializeTraits<GUID>
{
    static const char* GetTypeString() { return COMMON_STRING(GUID); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return false; }
    static constexpr uint32_t MinimumStreamSize() { return 16; }
    template<class TransferFunction>
    static void Transfer(GUID& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.data[0], "data[0]");
        transfer.Transfer(value.data[1], "data[1]");
        transfer.Transfer(value.data[2], "data[2]");
        transfer.Transfer(value.data[3], "data[3]");
    }
};

// "Matrix4x4f": sixteen floats "e00" to "e33" written row by row; the
// matrix is column-major in memory, so the first four are elements 0, 4, 8, 12.
template<>
struct SerializeTraits<Matrix4x4f>
{
    static const char* GetTypeString() { return COMMON_STRING(Matrix4x4f); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return false; }
    static constexpr uint32_t MinimumStreamSize() { return 64; }
    template<class TransferFunction>
    static void Transfer(Matrix4x4f& value, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                transfer.Transfer(value.Get(r, c), kNames[r * 4 + c]);
    }
};

// "Vector4f": "x", "y", "z", "w", each a 4-byte "float".
template<>
struct SerializeTraits<Vector4f>
{
    static const char* GetTypeString() { return "Vector4f"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return false; }
    static constexpr uint32_t MinimumStreamSize() { return 16; }
    template<class TransferFunction>
    static void Transfer(Vector4f& value, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.GetActiveNode(); })
            transfer.GetActiveNode().metaFlags |= kMathValueMetaFlag;
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.z, "z");
        transfer.Transfer(value.w, "w");
    }
};

// A 32-bit colour: "ColorRGBA" (version 2) with one "rgba" child ("unsigned
// int", r in the least significant byte).
template<>
struct SerializeTraits<ColorRGBA32>
{
    static const char* GetTypeString() { return COMMON_STRING(ColorRGBA); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return false; }
    static constexpr uint32_t MinimumStreamSize() { return 4; }
    template<class TransferFunction>
    static void Transfer(ColorRGBA32& value, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba = uint32_t(value.r) | uint32_t(value.g) << 8 | uint32_t(value.b) << 16 | uint32_t(value.a) << 24;
        transfer.Transfer(rgba, "rgba");
        value = ColorRGBA32(uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24));
    }
};
