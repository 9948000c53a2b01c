#include "platform/foundation/NSValue.h"

#include <cstdlib>

bool NSValue::BoolValue() const
{
    return IntegerValue() != 0 || (m_Kind == kString && (m_Text == "true" || m_Text == "YES" || m_Text == "yes"));
}

int64_t NSValue::IntegerValue() const
{
    switch (m_Kind)
    {
    case kBool:
    case kInteger: return m_Integer;
    case kReal: return int64_t(m_Real);
    case kString: return std::strtoll(m_Text.c_str(), nullptr, 10);
    default: return 0;
    }
}

std::string NSValue::StringValue() const
{
    switch (m_Kind)
    {
    case kString:
    case kData: return m_Text;
    case kBool:
    case kInteger: return std::to_string(m_Integer);
    case kReal: return std::to_string(m_Real);
    default: return std::string();
    }
}

const NSValue* DictionaryObjectForKey(const NSDictionary& dictionary, const char* key)
{
    auto found = dictionary.find(key);
    return found != dictionary.end() ? &found->second : nullptr;
}
