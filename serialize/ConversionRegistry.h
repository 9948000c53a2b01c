#pragma once
// Converters for fields whose stored type differs from the running one,
// keyed by (stored type name, running type name). Filled once when the
// persistent manager is created, only read afterwards.
#include <map>
#include <utility>

#include "serialize/SafeReadConverter.h"
#include "serialize/TextKeyLess.h"

class ConversionRegistry
{
public:
    // The process-wide registry, made on first use; emptied at shutdown.
    static ConversionRegistry& Get();

    void Register(const char* storedType, const char* runningType, SafeReadConverter converter);
    // Null when no converter is registered for the pair.
    SafeReadConverter Find(const char* storedType, const char* runningType) const;

private:
    std::map<std::pair<const char*, const char*>, SafeReadConverter, TextPairLess> m_Converters;
};

// Registers the engine's numeric and class-identifier conversions, once.
void RegisterConversions();
