#pragma once
// The input manager: named virtual axes and buttons ("m_Axes", stored with
// the project's managers) evaluated from key, mouse-button, mouse, touch and
// joystick state. Platform layers feed key states and joystick values; the
// player loop updates the axes and clears the frame state once a frame.
// Main thread only.
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector2f.h"

constexpr int kKeyCodeCount = 670;
constexpr int kMouseButton0KeyCode = 323;
constexpr int kJoystickRowCount = 17; // row 0 combines joysticks 1-16
constexpr int kJoystickAxisCount = 28;

// Key names, exact and case-sensitive; the empty text and unknown names give
// code 0, codes outside 0-669 the empty name.
int StringToKey(const char* name);
const char* KeyToString(int code);
// 330 + 20 * joystick + button, 0 when out of range (joystick 0-16, button 0-19).
int JoystickButtonKeyCode(int joystick, int button);
bool IsTouchSupported();

enum InputAxisType : int32_t
{
    kAxisKeyOrMouseButton = 0,
    kAxisMouseMovement = 1,
    kAxisJoystick = 2,
};

struct InputAxis
{
    DECLARE_SERIALIZE(InputAxis)

    InputAxis() = default;
    explicit InputAxis(const char* name) { SetName(name); }

    void SetName(const char* name);
    const core::string& GetName() const { return m_Name; }
    uint32_t GetNameHash() const { return m_NameHash; }

    core::string m_Name; // set through SetName, which keeps the hash
    uint32_t m_NameHash = 0; // FNV-1a of the name's bytes; queries compare it first
    core::string descriptiveName;
    core::string descriptiveNegativeName;
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0; // 0 all joysticks, 1-16 one
    int32_t type = kAxisKeyOrMouseButton;
    float value = 0;
    float rawValue = 0;
    int32_t axis = 0;
    float gravity = 0;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;
};

class InputManager : public GlobalGameManager
{
public:
    InputManager(MemLabelId label, ObjectCreationMode mode);

    // Per frame while playing: combines the joystick rows, then updates every
    // axis by the time manager's delta time.
    void UpdateAxes();
    // Per frame: forgets the keys pressed and released this frame, the mouse
    // and scroll movement and the typed text.
    void ClearFrameState();
    void ResetInputAxes();

    // Codes outside 0-669 are ignored.
    void SetKeyState(int code, bool down);
    bool GetKey(int code) const;
    bool GetKeyDown(int code) const;
    bool GetKeyUp(int code) const;
    void SetJoystickAxis(int row, int axis, float value);
    float GetJoystickAxis(int row, int axis) const;

    bool GetButtonDown(const char* name) const;
    bool GetButtonUp(const char* name) const;
    // Of the axes of that name, the value of largest magnitude (raw values
    // for key axes); 0 when none.
    float GetAxisRaw(const char* name) const;

    // Once a frame on touch devices: the first touches act as mouse buttons
    // 0-2, their average as the mouse, and GUI mouse events are queued.
    void SimulateMouseWithTouches(int displayIndex);
    void SetSimulateMouseWithTouches(bool simulate) { m_SimulateMouseWithTouches = simulate; }

    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector2f& delta) { m_MouseDelta = delta; }
    const Vector2f& GetScrollDelta() const { return m_ScrollDelta; }
    void SetScrollDelta(const Vector2f& delta) { m_ScrollDelta = delta; }
    core::string& GetInputString() { return m_InputString; }
    core::string& GetCompositionString() { return m_CompositionString; }
    int32_t GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int32_t mode) { m_IMECompositionMode = mode; }
    // A text field has the keyboard: key axes are reset when one takes it.
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool active) { m_TextFieldInput = active; }
    bool GetResetRequest() const { return m_ResetRequest; }
    void SetResetRequest(bool request) { m_ResetRequest = request; }

    // The scripting API's quit sets both flags, its cancel clears them; the
    // frame step acts on them after each frame.
    void QuitApplication() { m_ShouldQuit = m_ShouldExit = true; }
    void CancelQuit() { m_ShouldQuit = m_ShouldExit = false; }
    bool ShouldQuit() const { return m_ShouldQuit; }
    bool ShouldExit() const { return m_ShouldExit; }

    dynamic_array<InputAxis>& GetAxes() { return m_Axes; }

    void CheckConsistency() override;
    void ResetToDefaults() override;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    static constexpr int kKeyWords = (kKeyCodeCount + 31) / 32;
    struct KeySet
    {
        uint32_t words[kKeyWords];
        bool Test(int code) const { return (words[code >> 5] >> (code & 31)) & 1u; }
        void Set(int code) { words[code >> 5] |= 1u << (code & 31); }
        void Reset(int code) { words[code >> 5] &= ~(1u << (code & 31)); }
        void Clear();
    };

    // The default axes from the first-th on.
    void AddDefaultAxes(size_t first = 0);
    void UpdateAxis(InputAxis& axis, float dt) const;
    bool IsPressedThisFrameOrHeld(int code) const;
    // Some key axis of that name has one of its buttons in the set.
    bool AnyButtonIn(const char* name, const KeySet& set) const;
    template<class Visit>
    void ForEachAxisNamed(const char* name, Visit visit) const;
    void PostMouseEvents(int displayIndex, int clickCount);
    void QueueMouseEvent(int displayIndex, int64_t type, int button, const Vector2f& position, int clickCount);

    dynamic_array<InputAxis> m_Axes;
    KeySet m_KeysHeld;
    KeySet m_KeysPressed;
    KeySet m_KeysReleased;
    Vector2f m_MouseDelta{0, 0};
    Vector2f m_ScrollDelta{0, 0};
    Vector2f m_MousePosition{0, 0};
    float m_Joysticks[kJoystickRowCount][kJoystickAxisCount];
    core::string m_InputString;
    core::string m_CompositionString;
    bool m_ResetRequest = false;
    bool m_TextFieldInput = false;
    int32_t m_IMECompositionMode = 0;
    bool m_ShouldQuit = false;
    bool m_ShouldExit = false;
    bool m_SimulateMouseWithTouches = true;

    // The touch simulation's previous frame.
    int m_PreviousTouchCount = 0;
    Vector2f m_PreviousTouchAverage{0, 0};
    bool m_MouseButtonWasDown[2] = {false, false};
};

// The manager in slot 1 of the manager table (which must hold one).
InputManager& GetInputManager();

// Names of input devices shown to scripts as joysticks (index + 1 is their
// joystick row).
class JoystickNameRegistry
{
public:
    JoystickNameRegistry();
    // The first entry with exactly that name, else a new connected entry;
    // -1 for a null name.
    int GetOrAddIndex(const char* name);
    void SetConnected(const char* name, bool connected);
    int GetCount() const { return int(m_Entries.size()); }
    const char* GetName(int index) const { return m_Entries[index].name.c_str(); }
    bool IsConnected(int index) const { return m_Entries[index].connected; }

private:
    struct Entry
    {
        core::string name;
        bool connected = false;
    };
    dynamic_array<Entry> m_Entries;
};

JoystickNameRegistry& GetJoystickNameRegistry();
