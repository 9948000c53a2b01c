#pragma once
// The player's calls of static scripting methods of the engine's own classes
// (namespace "BrumeEngine" of the core module). A missing class or method is
// no error: the call is skipped and answers false.

// `intArgument`, when given, is passed as the one argument; `boolResult`,
// when given, receives the method's bool answer (false after an exception).
bool InvokeEngineStaticMethod(const char* className, const char* methodName, const int* intArgument = nullptr,
                              bool* boolResult = nullptr);
// Of class "Application".
bool InvokeApplicationMethod(const char* methodName, bool* boolResult = nullptr);
