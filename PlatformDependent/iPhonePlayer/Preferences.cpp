#include "PlatformDependent/iPhonePlayer/Preferences.h"

#include <cstring>

#include "PlatformDependent/iPhonePlayer/StringConversions.h"
#include "Runtime/Logging/LogAssert.h"
#include "platform/foundation/NSUserDefaults.h"

namespace
{
NSUserDefaults& Defaults()
{
    return NSUserDefaults::StandardUserDefaults();
}
} // namespace

bool PrefsSetInt(const core::string& key, int value)
{
    Defaults().SetInteger(PreferenceKey(key), value);
    return true;
}

bool PrefsSetFloat(const core::string& key, float value)
{
    Defaults().SetFloat(PreferenceKey(key), value);
    return true;
}

bool PrefsSetString(const core::string& key, const core::string& value)
{
    Defaults().SetString(PreferenceKey(key), NSString(value.c_str(), value.size()));
    return true;
}

int PrefsGetInt(const core::string& key, int defaultValue)
{
    NSUserDefaults::Value value;
    if (!Defaults().ObjectForKey(PreferenceKey(key), value) || value.isString || value.objCType == 0 ||
        strchr("cCiIsSlLqQ", value.objCType) == nullptr)
        return defaultValue;
    // As a number's int value: the low 32 bits of a wider integer.
    return static_cast<int>(value.integer);
}

float PrefsGetFloat(const core::string& key, float defaultValue)
{
    NSUserDefaults::Value value;
    if (!Defaults().ObjectForKey(PreferenceKey(key), value) || value.isString ||
        (value.objCType != 'f' && value.objCType != 'd'))
        return defaultValue;
    return static_cast<float>(value.real);
}

core::string PrefsGetString(const core::string& key, const core::string& defaultValue)
{
    NSUserDefaults::Value value;
    if (!Defaults().ObjectForKey(PreferenceKey(key), value) || !value.isString)
        return defaultValue;
    return core::string(value.string.data(), value.string.size());
}

bool PrefsHasKey(const core::string& key)
{
    NSUserDefaults::Value value;
    return Defaults().ObjectForKey(PreferenceKey(key), value);
}

void PrefsDeleteKey(const core::string& key)
{
    Defaults().RemoveObjectForKey(PreferenceKey(key));
}

void PrefsSync()
{
    if (!Defaults().Synchronize())
        LOG_WARNING("Could not write the preferences to %s", Defaults().FilePath().c_str());
}
