#include "Runtime/Scripting/ScriptingInternalCalls.h"

// The binding wrappers add their registration stubs to this list as they
// land; until then no engine call is bound.
void RegisterAllInternalCalls()
{
}
