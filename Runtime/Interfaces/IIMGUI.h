#pragma once
// The immediate-mode GUI module's interface, as far as the engine core uses
// it. The module that implements it defines the rest of its operations.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

struct BehaviourListNode;

// A script component's GUI state: the component makes the record on its
// first GUI event and frees it with itself; the contents are the module's,
// released through the function it stores beside them.
struct ObjectGUIState
{
    void* contents = nullptr;
    void (*releaseContents)(void* contents) = nullptr;
};

class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // The scripting class GUIStyle: script fields of that type are read and
    // written through it.
    virtual ScriptingClassPtr GetGUIStyleClass() = 0;
    // One GUI event for a script component: (c, its GUI state, a, b, its
    // OnGUI method, its instance id) -> whether the event was used.
    virtual bool DoGUI(int32_t c, void* guiState, int32_t a, int32_t b, ScriptingMethodPtr onGUI,
                       int32_t instanceID) = 0;
    // Adds a script component's GUI node to the module's list.
    virtual void AddGUIBehaviour(BehaviourListNode& node) = 0;
    // The display mask of the class's OnGUI; 1 when it has none or on failure.
    virtual uint32_t GetGUITargetMask(ScriptingClassPtr scriptClass) = 0;
};
