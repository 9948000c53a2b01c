#pragma once

// The engine's preferences, kept in the standard user defaults. Keys go
// through PreferenceKey ('@' becomes '_'). A read of a key that holds another
// type answers the default.

#include "Runtime/Containers/basic_string.h"

bool PrefsSetInt(const core::string& key, int value);
bool PrefsSetFloat(const core::string& key, float value);
bool PrefsSetString(const core::string& key, const core::string& value);
int PrefsGetInt(const core::string& key, int defaultValue);
float PrefsGetFloat(const core::string& key, float defaultValue);
core::string PrefsGetString(const core::string& key, const core::string& defaultValue);
bool PrefsHasKey(const core::string& key);
void PrefsDeleteKey(const core::string& key);
// Writes the preferences to disk.
void PrefsSync();
