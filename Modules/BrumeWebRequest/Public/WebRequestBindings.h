#pragma once
// Registers the web request's internal calls (Runtime/Export/
// WebRequestBindings.h); the module does it when it initialises.
void RegisterWebRequestBindings();
