#pragma once
// Seam until script-field serialization lands: the script manager calls this
// once its assemblies are loaded, to register the converters of script
// object fields. Nothing to register yet.
inline void RegisterScriptFieldHandlerTables() {}
