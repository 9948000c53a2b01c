#pragma once

// The process arguments, handed over once at start-up and read freely later.
// A switch is an argument equal to "-" plus its name, compared ASCII
// case-insensitively.

// dynamic_array<core::string> needs the complete string type.
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/ContainersFwd.h"

// Stores the arguments (borrowed: the platform keeps them alive), decodes
// batchmode, runTests/runEditorTests and automated, and applies
// -stackTraceLogType and -forceFullStacktrace to the log system.
void InitCommandLine(int argc, const char* const* argv);

bool HasArgument(const char* name);
// The arguments after the first "-name" up to the first that is not a value:
// an empty argument, or one starting with '-' followed by a non-digit ("-"
// alone and negative numbers are values).
dynamic_array<core::string> GetArgumentValues(const char* name);
// The first of GetArgumentValues, or empty.
core::string GetArgumentValue(const char* name);

bool IsBatchMode();
void SetBatchMode(bool batchMode);
// None of batch mode, automated and running tests.
bool IsInteractiveRun();
