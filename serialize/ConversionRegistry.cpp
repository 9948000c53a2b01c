#include "serialize/ConversionRegistry.h"

#include <cstring>
#include <type_traits>

#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Utilities/LazyStatic.h"
#include "serialize/CommonStrings.h"
#include "serialize/SafeReadTransfer.h"

namespace
{
LazyStatic<ConversionRegistry> s_Conversions(kMemSerialization, "Serialization", "ConversionRegistry");
bool s_ConversionsRegistered = false;

template<class T>
T ReadStored(SafeReadTransfer& reader)
{
    T value;
    reader.ReadBasicValue(&value, sizeof(T));
    return value;
}

template<class Stored, class Running>
void ConvertFloatValue(const void* stored, void* destination)
{
    Stored read;
    std::memcpy(&read, stored, sizeof(read));
    Running value = static_cast<Running>(read);
    std::memcpy(destination, &value, sizeof(value));
}

template<class Stored, class Running>
bool ConvertFloat(void* destination, SafeReadTransfer& reader)
{
    Stored stored = ReadStored<Stored>(reader);
    ConvertFloatValue<Stored, Running>(&stored, destination);
    return true;
}

// A value step over a column of elements, with the step itself inlined.
template<void (*Convert)(const void*, void*)>
void ConvertEach(const uint8_t* stored, size_t storedStride, uint8_t* destination, size_t destinationStride, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        Convert(stored + size_t(i) * storedStride, destination + size_t(i) * destinationStride);
}

template<class Stored, class Running>
void RegisterFloat(ConversionRegistry& registry, const char* storedName, const char* runningName)
{
    registry.Register(storedName, runningName, &ConvertFloat<Stored, Running>,
                      {&ConvertFloatValue<Stored, Running>, uint32_t(sizeof(Stored)),
                       &ConvertEach<&ConvertFloatValue<Stored, Running>>});
}

// Integers are read with the stored width, extended to 64 bits (with sign
// for the signed types, with zeros for the others and bool), then cut to the
// running width; a running bool is 1 for any non-zero value.
template<class Stored>
using StoredInteger = std::conditional_t<std::is_same_v<Stored, bool>, uint8_t, Stored>;

template<class Stored, class Running>
void ConvertIntegerValue(const void* storedBytes, void* destination)
{
    using Read = StoredInteger<Stored>;
    Read stored;
    std::memcpy(&stored, storedBytes, sizeof(stored));
    uint64_t wide = std::is_signed_v<Read> ? static_cast<uint64_t>(static_cast<int64_t>(stored)) : static_cast<uint64_t>(stored);
    if constexpr (std::is_same_v<Running, bool>)
    {
        uint8_t value = wide != 0 ? 1 : 0;
        std::memcpy(destination, &value, 1);
    }
    else
    {
        Running value = static_cast<Running>(wide);
        std::memcpy(destination, &value, sizeof(value));
    }
}

template<class Stored, class Running>
bool ConvertInteger(void* destination, SafeReadTransfer& reader)
{
    StoredInteger<Stored> stored = ReadStored<StoredInteger<Stored>>(reader);
    ConvertIntegerValue<Stored, Running>(&stored, destination);
    return true;
}

// A stored class identifier; all ones is no class.
template<class Stored>
bool ConvertClassIdToType(void* destination, SafeReadTransfer& reader)
{
    Stored stored = ReadStored<Stored>(reader);
    const TypeRecord* type = nullptr;
    if (stored != static_cast<Stored>(~Stored(0)))
    {
        int32_t classID = static_cast<int32_t>(stored);
        if (TypeRegistry* types = TypeRegistry::Get())
        {
            type = types->FindByClassId(classID);
            if (type == nullptr)
                type = types->GetUnregisteredPlaceholder(classID);
        }
    }
    std::memcpy(destination, &type, sizeof(type));
    return true;
}


template<class Stored>
void RegisterIntegerRow(ConversionRegistry& registry, const char* storedName)
{
    static const struct
    {
        const char* name;
        SafeReadConverter converter;
        void (*value)(const void*, void*);
        decltype(StoredValueConversion::convertEach) each;
    } kRunning[] = {
#define BRUME_INTEGER_ROW(name, Running)                                                                              \
    {COMMON_STRING(name), &ConvertInteger<Stored, Running>, &ConvertIntegerValue<Stored, Running>,                     \
     &ConvertEach<&ConvertIntegerValue<Stored, Running>>}
        BRUME_INTEGER_ROW(UInt64, uint64_t),
        BRUME_INTEGER_ROW(SInt64, int64_t),
        BRUME_INTEGER_ROW(int, int32_t),
        BRUME_INTEGER_ROW(unsigned_int, uint32_t),
        BRUME_INTEGER_ROW(UInt16, uint16_t),
        BRUME_INTEGER_ROW(SInt16, int16_t),
        BRUME_INTEGER_ROW(UInt8, uint8_t),
        BRUME_INTEGER_ROW(SInt8, int8_t),
        BRUME_INTEGER_ROW(bool, bool),
#undef BRUME_INTEGER_ROW
    };
    for (const auto& running : kRunning)
    {
        if (std::strcmp(running.name, storedName) != 0)
            registry.Register(storedName, running.name, running.converter,
                              {running.value, uint32_t(sizeof(StoredInteger<Stored>)), running.each});
    }
}
} // namespace

ConversionRegistry& ConversionRegistry::Get()
{
    return s_Conversions.Get();
}

void ConversionRegistry::Register(const char* storedType, const char* runningType, SafeReadConverter converter,
                                  StoredValueConversion value)
{
    m_Converters[std::make_pair(storedType, runningType)] = converter;
    if (value.convert != nullptr)
        m_Values[converter] = value;
}

SafeReadConverter ConversionRegistry::Find(const char* storedType, const char* runningType) const
{
    auto found = m_Converters.find(std::make_pair(storedType, runningType));
    return found != m_Converters.end() ? found->second : nullptr;
}

StoredValueConversion ConversionRegistry::FindValueConversion(SafeReadConverter converter) const
{
    auto found = m_Values.find(converter);
    return found != m_Values.end() ? found->second : StoredValueConversion{};
}

void RegisterConversions()
{
    if (s_ConversionsRegistered)
        return;
    s_ConversionsRegistered = true;
    ConversionRegistry& registry = ConversionRegistry::Get();

    RegisterFloat<float, double>(registry, COMMON_STRING(float), COMMON_STRING(double));
    RegisterFloat<double, float>(registry, COMMON_STRING(double), COMMON_STRING(float));
    RegisterFloat<int32_t, float>(registry, COMMON_STRING(int), COMMON_STRING(float));

    RegisterIntegerRow<uint64_t>(registry, COMMON_STRING(UInt64));
    RegisterIntegerRow<int32_t>(registry, COMMON_STRING(int));
    RegisterIntegerRow<uint32_t>(registry, COMMON_STRING(unsigned_int));
    RegisterIntegerRow<uint16_t>(registry, COMMON_STRING(UInt16));
    RegisterIntegerRow<int16_t>(registry, COMMON_STRING(SInt16));
    RegisterIntegerRow<uint8_t>(registry, COMMON_STRING(UInt8));
    RegisterIntegerRow<int8_t>(registry, COMMON_STRING(SInt8));
    RegisterIntegerRow<bool>(registry, COMMON_STRING(bool));

    registry.Register(COMMON_STRING(SInt16), COMMON_STRING(Type_ptr), &ConvertClassIdToType<int16_t>);
    registry.Register(COMMON_STRING(UInt16), COMMON_STRING(Type_ptr), &ConvertClassIdToType<uint16_t>);
    registry.Register(COMMON_STRING(int), COMMON_STRING(Type_ptr), &ConvertClassIdToType<int32_t>);
    registry.Register(COMMON_STRING(unsigned_int), COMMON_STRING(Type_ptr), &ConvertClassIdToType<uint32_t>);
}
