#pragma once

#include <cstdint>

// An engine version text such as "2018.2.14v1" as five numbers.
struct EngineVersion
{
    enum ReleaseType : int32_t
    {
        kAlpha = 0,
        kBeta = 1,
        kFinal = 2,
        kPatch = 3,
        kExperimental = 4,
    };

    int32_t major = 0;
    int32_t minor = 0;
    int32_t revision = 0;
    int32_t releaseType = 0;
    int32_t releaseNumber = 0;

    // Never fails: logs an error and keeps what was read before the first
    // unexpected character (later fields stay 0).
    static EngineVersion Parse(const char* text);
    // Field by field, major first.
    static bool Less(const EngineVersion& a, const EngineVersion& b);

    bool operator==(const EngineVersion& other) const
    {
        return major == other.major && minor == other.minor && revision == other.revision &&
               releaseType == other.releaseType && releaseNumber == other.releaseNumber;
    }
};

// The text of the engine this program is, and its parsed form.
extern const char kEngineVersionText[];
const EngineVersion& GetEngineVersion();
