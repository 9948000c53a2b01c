#pragma once
// Seam until the scripting bridge lands: the handle of a scripting class,
// which engine interfaces pass around without looking inside.

struct ScriptingClass;
typedef ScriptingClass* ScriptingClassPtr;
