#pragma once
// Converters for fields whose stored type differs from the running one,
// keyed by (stored type name, running type name). Filled once when the
// persistent manager is created, only read afterwards.
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "serialize/SafeReadConverter.h"
#include "serialize/TextKeyLess.h"

// What a converter does to the bytes of the one stored value it reads
// (`storedWidth` of them, in the running byte order), for converters that
// read nothing else: elements whose values lie in memory then convert
// without the reader.
struct StoredValueConversion
{
    void (*convert)(const void* stored, void* destination) = nullptr;
    uint32_t storedWidth = 0;
    // `convert` on `count` values, one every `storedStride` bytes, into one
    // every `destinationStride` bytes: a column of array elements at once.
    void (*convertEach)(const uint8_t* stored, size_t storedStride, uint8_t* destination, size_t destinationStride,
                        int32_t count) = nullptr;
};

class ConversionRegistry
{
public:
    // The process-wide registry, made on first use; emptied at shutdown.
    static ConversionRegistry& Get();

    void Register(const char* storedType, const char* runningType, SafeReadConverter converter,
                  StoredValueConversion value = {});
    // Null when no converter is registered for the pair.
    SafeReadConverter Find(const char* storedType, const char* runningType) const;
    // The value step registered with `converter`; convert is null without one.
    StoredValueConversion FindValueConversion(SafeReadConverter converter) const;

private:
    std::map<std::pair<const char*, const char*>, SafeReadConverter, TextPairLess> m_Converters;
    std::map<SafeReadConverter, StoredValueConversion> m_Values;
};

// Registers the engine's numeric and class-identifier conversions, once.
void RegisterConversions();
