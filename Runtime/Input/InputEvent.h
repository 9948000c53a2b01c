#pragma once
// The GUI's native event record (64 bytes): what the touch simulation posts
// and the immediate-mode GUI reads from the GUIEventManager queue.
#include <cstdint>

#include "Runtime/Math/Vector2f.h"

enum InputEventType : int64_t
{
    kInputEventMouseDown = 0,
    kInputEventMouseUp = 1,
    kInputEventMouseMove = 2,
    kInputEventMouseDrag = 3,
    kInputEventKeyDown = 4,
    kInputEventKeyUp = 5,
    kInputEventScrollWheel = 6,
    kInputEventRepaint = 7,
    kInputEventLayout = 8,
    kInputEventIgnore = 11,
    kInputEventUsed = 12,
};

struct InputEvent
{
    int64_t type = kInputEventIgnore;
    Vector2f mousePosition{0, 0}; // y counted from the bottom
    Vector2f delta{0, 0};
    float pressure = 0;
    int32_t clickCount = 0;
    int32_t button = 0;
    uint32_t modifiers = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;
    int32_t displayIndex = 0;
    int32_t pointerType = 0;
    char* commandName = nullptr; // owned

    InputEvent() = default;
    // An empty event of that display.
    explicit InputEvent(int display) : displayIndex(display) {}
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    void SetCommandName(const char* name);
};
static_assert(sizeof(InputEvent) == 64, "the GUI event record is 64 bytes");
