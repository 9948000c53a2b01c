#pragma once
// PlayerPrefs: the engine's preferences by key. Changes reach the file when
// the store synchronises (Save, pause and resume).
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace BrumeEngine
{
struct PlayerPrefs
{
    // False when the engine refuses the write.
    static bool TrySetInt(sys::String* key, int32_t value);
    static bool TrySetFloat(sys::String* key, float value);
    static bool TrySetSetString(sys::String* key, sys::String* value);
    // PlayerPrefsException "Could not store preference value" when refused.
    static void SetInt(sys::String* key, int32_t value);
    static void SetFloat(sys::String* key, float value);
    static void SetString(sys::String* key, sys::String* value);
    static int32_t GetInt(sys::String* key, int32_t defaultValue = 0);
    static float GetFloat(sys::String* key, float defaultValue = 0.0f);
    static sys::String* GetString(sys::String* key, sys::String* defaultValue);
    static sys::String* GetString(sys::String* key);
    static bool HasKey(sys::String* key);
    static void DeleteKey(sys::String* key);
    static void Save();
};
} // namespace BrumeEngine
