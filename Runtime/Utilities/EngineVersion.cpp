#include "Runtime/Utilities/EngineVersion.h"

#include "Runtime/Logging/LogAssert.h"

const char kEngineVersionText[] = "2018.2.14v1";

namespace
{
class VersionReader
{
public:
    explicit VersionReader(const char* text) : m_Text(text) {}

    bool AtEnd() const { return *m_Text == '\0'; }
    char Peek() const { return *m_Text; }
    char PeekLower() const { return Peek() >= 'A' && Peek() <= 'Z' ? char(Peek() + ('a' - 'A')) : Peek(); }
    void Skip() { ++m_Text; }

    // Digits into `value`. At the end of the text the value is 0; any other
    // non-digit fails. Accumulated unsigned so a long number wraps instead
    // of overflowing.
    bool ReadNumber(int32_t& value)
    {
        if (AtEnd())
            return true;
        if (!IsDigit(Peek()))
            return Fail("number digit(0 - 9)");
        uint32_t accumulated = 0;
        while (IsDigit(Peek()))
        {
            accumulated = accumulated * 10 + uint32_t(Peek() - '0');
            Skip();
        }
        value = int32_t(accumulated);
        return true;
    }

    bool Fail(const char* expected)
    {
        LOG_ERROR("Invalid version provided - %s or end of string expected, got %c", expected, Peek());
        return false;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    const char* m_Text;
};

// Minor and revision: end of text gives 0, else a '.' and a number.
bool ReadDottedNumber(VersionReader& reader, int32_t& value)
{
    if (reader.AtEnd())
        return true;
    if (reader.Peek() != '.')
        return reader.Fail("separator (.)");
    reader.Skip();
    return reader.ReadNumber(value);
}
} // namespace

EngineVersion EngineVersion::Parse(const char* text)
{
    EngineVersion version;
    VersionReader reader(text);
    if (!reader.ReadNumber(version.major) || !ReadDottedNumber(reader, version.minor) ||
        !ReadDottedNumber(reader, version.revision))
        return version;

    if (reader.AtEnd())
    {
        version.releaseType = kFinal;
        return version;
    }
    switch (reader.PeekLower())
    {
        case 'a': version.releaseType = kAlpha; break;
        case 'b': version.releaseType = kBeta; break;
        // The engine's own text marks its final release with 'v'.
        case 'f':
        case 'v': version.releaseType = kFinal; break;
        case 'p': version.releaseType = kPatch; break;
        case 'x': version.releaseType = kExperimental; return version;
        default: reader.Fail("release type(a|b|f|p|x)"); return version;
    }
    reader.Skip();
    reader.ReadNumber(version.releaseNumber);
    return version;
}

bool EngineVersion::Less(const EngineVersion& a, const EngineVersion& b)
{
    if (a.major != b.major)
        return a.major < b.major;
    if (a.minor != b.minor)
        return a.minor < b.minor;
    if (a.revision != b.revision)
        return a.revision < b.revision;
    if (a.releaseType != b.releaseType)
        return a.releaseType < b.releaseType;
    return a.releaseNumber < b.releaseNumber;
}

const EngineVersion& GetEngineVersion()
{
    static const EngineVersion version = EngineVersion::Parse(kEngineVersionText);
    return version;
}
