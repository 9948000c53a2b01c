#pragma once
// The JSON kinds of script-field serialization: handler tables of kinds 9
// (reading, JSONReadTransfer) and 8 (writing, JsonWriteTransfer) and the
// builder that adds their command lists to every new class cache.
void RegisterJSONScriptFieldTables();
// Registers them when they are not (the script manager's tables are made
// after its assemblies load, and dropped with it).
void EnsureJSONScriptFieldTables();
void UnregisterJSONScriptFieldTables();
