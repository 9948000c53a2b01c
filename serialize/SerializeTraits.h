#pragma once
// How each field type is announced to a transfer: its type name in type
// trees and how its value goes through each transfer kind. Every transfer
// kind calls SerializeTraits<T>::Transfer(value, transfer) for a field.
//
// A class or structure takes part by declaring
//     static const char* GetTypeString() { return "MyStruct"; }
//     template<class TransferFunction> void Transfer(TransferFunction& transfer);
// (DECLARE_SERIALIZE in serialize/TransferUtility.h writes both).
// Basic types, enumerations, dynamic_array and core::string are handled here.
#include <cstdint>
#include <type_traits>

#include "Runtime/Containers/ContainersFwd.h"
#include "serialize/CommonStrings.h"

template<class T, class Enable = void>
struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    // Basic values are plain bytes: arrays of them move in one piece.
    static constexpr bool IsBasicType() { return false; }
    // False lets the reference pass skip the value.
    static constexpr bool MightContainReferences() { return true; }
    // A lower bound of the streamed bytes of one value; counts read from data
    // are checked with it before anything is allocated.
    static constexpr uint32_t MinimumStreamSize() { return 1; }

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template<class T>
struct SerializeTraitsForBasicType
{
    static constexpr bool IsBasicType() { return true; }
    static constexpr bool MightContainReferences() { return false; }
    static constexpr uint32_t MinimumStreamSize() { return sizeof(T); }

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

#define BRUME_BASIC_SERIALIZE_TRAITS(type, commonName)                                                                 \
    template<>                                                                                                         \
    struct SerializeTraits<type> : SerializeTraitsForBasicType<type>                                                   \
    {                                                                                                                  \
        static const char* GetTypeString() { return COMMON_STRING(commonName); }                                       \
    };

BRUME_BASIC_SERIALIZE_TRAITS(bool, bool)
BRUME_BASIC_SERIALIZE_TRAITS(char, char)
BRUME_BASIC_SERIALIZE_TRAITS(signed char, SInt8)
BRUME_BASIC_SERIALIZE_TRAITS(unsigned char, UInt8)
BRUME_BASIC_SERIALIZE_TRAITS(short, SInt16)
BRUME_BASIC_SERIALIZE_TRAITS(unsigned short, UInt16)
BRUME_BASIC_SERIALIZE_TRAITS(int, int)
BRUME_BASIC_SERIALIZE_TRAITS(unsigned int, unsigned_int)
BRUME_BASIC_SERIALIZE_TRAITS(long, SInt64)
BRUME_BASIC_SERIALIZE_TRAITS(unsigned long, UInt64)
BRUME_BASIC_SERIALIZE_TRAITS(long long, SInt64)
BRUME_BASIC_SERIALIZE_TRAITS(unsigned long long, UInt64)
BRUME_BASIC_SERIALIZE_TRAITS(float, float)
BRUME_BASIC_SERIALIZE_TRAITS(double, double)
#undef BRUME_BASIC_SERIALIZE_TRAITS

static_assert(sizeof(long) == 8, "long is serialized as SInt64");

// Enumerations are stored as their underlying integer.
template<class T>
struct SerializeTraits<T, std::enable_if_t<std::is_enum_v<T>>>
{
    using Underlying = std::underlying_type_t<T>;
    static const char* GetTypeString() { return SerializeTraits<Underlying>::GetTypeString(); }
    static constexpr bool IsBasicType() { return true; }
    static constexpr bool MightContainReferences() { return false; }
    static constexpr uint32_t MinimumStreamSize() { return sizeof(T); }

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(reinterpret_cast<Underlying&>(data));
    }
};

// Containers: a field of type "vector" (or "string") whose only child is the
// "Array" node, padded to 4 bytes after the elements.
template<class T, size_t Align>
struct SerializeTraits<dynamic_array<T, Align>>
{
    static const char* GetTypeString() { return COMMON_STRING(vector); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return SerializeTraits<T>::MightContainReferences(); }
    static constexpr uint32_t MinimumStreamSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(dynamic_array<T, Align>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, 0);
        transfer.Align();
    }
};

// The "Array" node inside a string carries this meta flag.
constexpr uint32_t kStringArrayMetaFlags = 0x1;

template<>
struct SerializeTraits<core::string>
{
    static const char* GetTypeString() { return COMMON_STRING(string); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return false; }
    static constexpr uint32_t MinimumStreamSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(core::string& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kStringArrayMetaFlags);
        transfer.Align();
    }
};
