#pragma once
// The immediate-mode GUI module's interface, as far as the engine core uses
// it. The module that implements it defines the rest of its operations.

#include "Runtime/Scripting/ScriptingTypes.h"

class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // The scripting class GUIStyle: script fields of that type are read and
    // written through it.
    virtual ScriptingClassPtr GetGUIStyleClass() = 0;
};
