#include "scripting-api/Core/PlayerPrefs.h"

#include "Runtime/Export/DeviceSettingsBindings.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine
{
namespace PlayerPrefsCalls
{
BRUME_PLAYER_PREFS_BINDINGS(BRUME_SCRIPT_SLOT)
}

namespace
{
void CheckStored(bool stored)
{
    if (!stored)
        sys::RaiseNew("BrumeEngine", "PlayerPrefsException", "Could not store preference value");
}
} // namespace

bool PlayerPrefs::TrySetInt(sys::String* key, int32_t value)
{
    return PlayerPrefsCalls::TrySetInt(key, value);
}
bool PlayerPrefs::TrySetFloat(sys::String* key, float value)
{
    return PlayerPrefsCalls::TrySetFloat(key, value);
}
bool PlayerPrefs::TrySetSetString(sys::String* key, sys::String* value)
{
    return PlayerPrefsCalls::TrySetSetString(key, value);
}
void PlayerPrefs::SetInt(sys::String* key, int32_t value)
{
    CheckStored(TrySetInt(key, value));
}
void PlayerPrefs::SetFloat(sys::String* key, float value)
{
    CheckStored(TrySetFloat(key, value));
}
void PlayerPrefs::SetString(sys::String* key, sys::String* value)
{
    CheckStored(TrySetSetString(key, value));
}
int32_t PlayerPrefs::GetInt(sys::String* key, int32_t defaultValue)
{
    return PlayerPrefsCalls::GetInt(key, defaultValue);
}
float PlayerPrefs::GetFloat(sys::String* key, float defaultValue)
{
    return PlayerPrefsCalls::GetFloat(key, defaultValue);
}
sys::String* PlayerPrefs::GetString(sys::String* key, sys::String* defaultValue)
{
    return PlayerPrefsCalls::GetString(key, defaultValue);
}
sys::String* PlayerPrefs::GetString(sys::String* key)
{
    return GetString(key, sys::String::NewUTF8(""));
}
bool PlayerPrefs::HasKey(sys::String* key)
{
    return PlayerPrefsCalls::HasKey(key);
}
void PlayerPrefs::DeleteKey(sys::String* key)
{
    PlayerPrefsCalls::DeleteKey(key);
}
void PlayerPrefs::Save()
{
    PlayerPrefsCalls::Save();
}
} // namespace BrumeEngine
