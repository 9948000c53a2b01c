#include "Runtime/Input/InputManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "PlatformDependent/iPhonePlayer/TouchTracking.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LazyStatic.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(InputManager, &GlobalGameManager::s_TypeRecord, "InputManager", "", 13, false, nullptr,
                             nullptr, nullptr)

namespace
{
constexpr int kJoystickButtonBase = 330;
constexpr int kJoystickButtonCount = 20;
// The default axes from here on ("Submit", "Submit", "Cancel") came with
// layout version 2.
constexpr size_t kFirstNavigationAxis = 15;

// Names of the 670 key codes and the codes sorted by name.
struct KeyNames
{
    char names[kKeyCodeCount][24] = {};
    int byName[kKeyCodeCount];
    int namedCount = 0;

    void Set(int code, const char* text) { std::snprintf(names[code], sizeof(names[code]), "%s", text); }

    KeyNames()
    {
        static const std::pair<int, const char*> kFixed[] = {
            {8, "backspace"},     {9, "tab"},          {12, "clear"},        {13, "return"},      {19, "pause"},
            {27, "escape"},       {32, "space"},       {127, "delete"},      {266, "[.]"},        {267, "[/]"},
            {268, "[*]"},         {269, "[-]"},        {270, "[+]"},         {271, "enter"},      {272, "equals"},
            {273, "up"},          {274, "down"},       {275, "right"},       {276, "left"},       {277, "insert"},
            {278, "home"},        {279, "end"},        {280, "page up"},     {281, "page down"},  {300, "numlock"},
            {301, "caps lock"},   {302, "scroll lock"}, {303, "right shift"}, {304, "left shift"}, {305, "right ctrl"},
            {306, "left ctrl"},   {307, "right alt"},  {308, "left alt"},    {309, "right cmd"},  {310, "left cmd"},
            {311, "left super"},  {312, "right super"}, {313, "alt gr"},     {314, "compose"},    {315, "help"},
            {316, "print screen"}, {317, "sys req"},   {318, "break"},       {319, "menu"},       {320, "power"},
            {321, "euro"},        {322, "undo"},
        };
        for (const auto& [code, text] : kFixed)
            Set(code, text);
        // One-character names of the printable codes (37 has none).
        for (int c = 33; c <= 64; ++c)
            if (c != 37)
                names[c][0] = char(c);
        for (int c = 91; c <= 122; ++c)
            names[c][0] = char(c);
        char text[24];
        for (int i = 0; i < 96; ++i)
        {
            std::snprintf(text, sizeof(text), "world %d", i);
            Set(160 + i, text);
        }
        for (int i = 0; i < 10; ++i)
        {
            std::snprintf(text, sizeof(text), "[%d]", i);
            Set(256 + i, text);
        }
        for (int i = 0; i < 15; ++i)
        {
            std::snprintf(text, sizeof(text), "f%d", i + 1);
            Set(282 + i, text);
        }
        for (int i = 0; i < 7; ++i)
        {
            std::snprintf(text, sizeof(text), "mouse %d", i);
            Set(kMouseButton0KeyCode + i, text);
        }
        for (int b = 0; b < kJoystickButtonCount; ++b)
        {
            std::snprintf(text, sizeof(text), "joystick button %d", b);
            Set(kJoystickButtonBase + b, text);
        }
        for (int j = 1; j <= 16; ++j)
            for (int b = 0; b < kJoystickButtonCount; ++b)
            {
                std::snprintf(text, sizeof(text), "joystick %d button %d", j, b);
                Set(JoystickButtonKeyCode(j, b), text);
            }

        for (int code = 0; code < kKeyCodeCount; ++code)
            if (names[code][0] != '\0')
                byName[namedCount++] = code;
        std::stable_sort(byName, byName + namedCount,
                         [this](int a, int b) { return std::strcmp(names[a], names[b]) < 0; });
    }
};

const KeyNames& GetKeyNames()
{
    static const KeyNames s_Names;
    return s_Names;
}

uint32_t HashName(const char* text, size_t length)
{
    uint32_t hash = 0x811c9dc5u;
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ uint8_t(text[i])) * 16777619u;
    return hash;
}

LazyStatic<JoystickNameRegistry> s_JoystickNames(kMemInput, "Input", "JoystickNames");

// Moves `value` towards 0 by `step`, stopping at 0.
float TowardsZero(float value, float step)
{
    if (value > 0)
        return std::max(0.0f, value - step);
    if (value < 0)
        return std::min(0.0f, value + step);
    return value;
}

float DeadZone(float v, float dead)
{
    if (v > 1)
        return 1;
    if (v < -1)
        return -1;
    if (-dead < v && v < dead)
        return 0;
    // A dead zone of 1 leaves nothing outside it (0/0 at |v| = 1).
    if (1 - dead <= 0)
        return 0;
    return v > 0 ? (v - dead) / (1 - dead) : -(-v - dead) / (1 - dead);
}

template<class TransferFunction>
void TransferKey(TransferFunction& transfer, int32_t& code, const char* name)
{
    core::string text(kMemInput);
    if constexpr (!TransferFunction::IsReading())
        text = KeyToString(code);
    transfer.Transfer(text, name);
    if constexpr (TransferFunction::IsReading())
        code = StringToKey(text.c_str());
}
}

int StringToKey(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    const KeyNames& keys = GetKeyNames();
    const int* end = keys.byName + keys.namedCount;
    const int* it = std::lower_bound(keys.byName, end, name,
                                     [&keys](int code, const char* text) { return std::strcmp(keys.names[code], text) < 0; });
    return it != end && std::strcmp(keys.names[*it], name) == 0 ? *it : 0;
}

const char* KeyToString(int code)
{
    if (code < 0 || code >= kKeyCodeCount)
        return "";
    return GetKeyNames().names[code];
}

int JoystickButtonKeyCode(int joystick, int button)
{
    if (joystick < 0 || joystick > 16 || button < 0 || button >= kJoystickButtonCount)
        return 0;
    return kJoystickButtonBase + kJoystickButtonCount * joystick + button;
}

bool IsTouchSupported()
{
    return true;
}

// ---------------------------------------------------------------- InputAxis

void InputAxis::SetName(const char* name)
{
    m_Name = name;
    m_NameHash = HashName(m_Name.c_str(), m_Name.size());
}

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    TRANSFER(m_Name);
    m_NameHash = HashName(m_Name.c_str(), m_Name.size());
    TRANSFER(descriptiveName);
    TRANSFER(descriptiveNegativeName);
    TransferKey(transfer, negativeButton, "negativeButton");
    TransferKey(transfer, positiveButton, "positiveButton");
    TransferKey(transfer, altNegativeButton, "altNegativeButton");
    TransferKey(transfer, altPositiveButton, "altPositiveButton");
    TRANSFER(gravity);
    TRANSFER(dead);
    TRANSFER(sensitivity);
    TRANSFER(snap);
    TRANSFER(invert);
    transfer.Align();
    TRANSFER(type);
    TRANSFER(axis);
    TRANSFER(joyNum);
}

// ---------------------------------------------------------------- InputManager

InputManager& GetInputManager()
{
    return *static_cast<InputManager*>(GameManagerTable::GetByIndex(kInputManagerSlot));
}

void InputManager::KeySet::Clear()
{
    std::memset(words, 0, sizeof(words));
}

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Axes(kMemInput), m_InputString(kMemInput), m_CompositionString(kMemInput)
{
    m_KeysHeld.Clear();
    m_KeysPressed.Clear();
    m_KeysReleased.Clear();
    std::memset(m_Joysticks, 0, sizeof(m_Joysticks));
    AddDefaultAxes();
}

void InputManager::AddDefaultAxes(size_t first)
{
    struct Default
    {
        const char* name;
        int32_t type;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        int32_t axis;
        float gravity, dead, sensitivity;
        bool snap, invert;
    };
    static const Default kDefaults[] = {
        {"Horizontal", 0, "right", "left", "d", "a", 0, 3, 0.001f, 3, true, false},
        {"Vertical", 0, "up", "down", "w", "s", 0, 3, 0.001f, 3, true, false},
        {"Fire1", 0, "left ctrl", "", "mouse 0", "", 0, 1000, 0.001f, 1000, false, false},
        {"Fire2", 0, "left alt", "", "mouse 1", "", 0, 1000, 0.001f, 1000, false, false},
        {"Fire3", 0, "left shift", "", "mouse 2", "", 0, 1000, 0.001f, 1000, false, false},
        {"Jump", 0, "space", "", "", "", 0, 1000, 0.001f, 1000, false, false},
        {"Mouse X", 1, "", "", "", "", 0, 0, 0, 0.1f, false, false},
        {"Mouse Y", 1, "", "", "", "", 1, 0, 0, 0.1f, false, false},
        {"Mouse ScrollWheel", 1, "", "", "", "", 2, 0, 0, 0.1f, false, false},
        {"Horizontal", 2, "", "", "", "", 0, 0, 0.19f, 1, false, false},
        {"Vertical", 2, "", "", "", "", 1, 0, 0.19f, 1, false, true},
        {"Fire1", 0, "joystick button 0", "", "", "", 0, 1000, 0.001f, 1000, false, false},
        {"Fire2", 0, "joystick button 1", "", "", "", 0, 1000, 0.001f, 1000, false, false},
        {"Fire3", 0, "joystick button 2", "", "", "", 0, 1000, 0.001f, 1000, false, false},
        {"Jump", 0, "joystick button 3", "", "", "", 0, 1000, 0.001f, 1000, false, false},
        {"Submit", 0, "return", "", "joystick button 0", "", 0, 1000, 0.001f, 1000, false, false},
        {"Submit", 0, "enter", "", "space", "", 0, 1000, 0.001f, 1000, false, false},
        {"Cancel", 0, "escape", "", "joystick button 1", "", 0, 1000, 0.001f, 1000, false, false},
    };
    static_assert(sizeof(kDefaults) / sizeof(kDefaults[0]) == kFirstNavigationAxis + 3, "Submit, Submit, Cancel come last");
    for (size_t i = first; i < sizeof(kDefaults) / sizeof(kDefaults[0]); ++i)
    {
        const Default& d = kDefaults[i];
        InputAxis axis(d.name);
        axis.type = d.type;
        axis.positiveButton = StringToKey(d.positive);
        axis.negativeButton = StringToKey(d.negative);
        axis.altPositiveButton = StringToKey(d.altPositive);
        axis.altNegativeButton = StringToKey(d.altNegative);
        axis.axis = d.axis;
        axis.gravity = d.gravity;
        axis.dead = d.dead;
        axis.sensitivity = d.sensitivity;
        axis.snap = d.snap;
        axis.invert = d.invert;
        m_Axes.push_back(axis);
    }
}

void InputManager::ResetToDefaults()
{
    m_Axes.clear();
    m_CompositionString.clear();
    AddDefaultAxes();
}

void InputManager::CheckConsistency()
{
    ResetInputAxes();
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
        axis.value = axis.rawValue = 0;
    m_KeysHeld.Clear();
    m_KeysPressed.Clear();
    m_KeysReleased.Clear();
    std::memset(m_Joysticks, 0, sizeof(m_Joysticks));
    m_MouseDelta = Vector2f(0, 0);
    m_ScrollDelta = Vector2f(0, 0);
}

void InputManager::ClearFrameState()
{
    m_KeysPressed.Clear();
    m_KeysReleased.Clear();
    m_MouseDelta = Vector2f(0, 0);
    m_ScrollDelta = Vector2f(0, 0);
    m_InputString.clear();
}

void InputManager::SetKeyState(int code, bool down)
{
    if (code < 0 || code >= kKeyCodeCount)
        return;
    if (down)
    {
        if (!m_KeysHeld.Test(code))
            m_KeysPressed.Set(code);
        m_KeysHeld.Set(code);
    }
    else
    {
        if (m_KeysHeld.Test(code))
            m_KeysReleased.Set(code);
        m_KeysHeld.Reset(code);
    }
}

bool InputManager::GetKey(int code) const
{
    return code >= 0 && code < kKeyCodeCount && m_KeysHeld.Test(code);
}

bool InputManager::GetKeyDown(int code) const
{
    return code >= 0 && code < kKeyCodeCount && m_KeysPressed.Test(code);
}

bool InputManager::GetKeyUp(int code) const
{
    return code >= 0 && code < kKeyCodeCount && m_KeysReleased.Test(code);
}

void InputManager::SetJoystickAxis(int row, int axis, float value)
{
    if (row < 0 || row >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return;
    m_Joysticks[row][axis] = value;
}

float InputManager::GetJoystickAxis(int row, int axis) const
{
    if (row < 0 || row >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return 0;
    return m_Joysticks[row][axis];
}

bool InputManager::IsPressedThisFrameOrHeld(int code) const
{
    return code >= 0 && code < kKeyCodeCount && (m_KeysHeld.Test(code) || m_KeysPressed.Test(code));
}

void InputManager::UpdateAxis(InputAxis& axis, float dt) const
{
    // The value was stored inverted last frame.
    if (axis.invert)
        axis.value = -axis.value;

    switch (axis.type)
    {
        case kAxisKeyOrMouseButton:
        {
            const bool positive = IsPressedThisFrameOrHeld(axis.positiveButton) || IsPressedThisFrameOrHeld(axis.altPositiveButton);
            const bool negative = IsPressedThisFrameOrHeld(axis.negativeButton) || IsPressedThisFrameOrHeld(axis.altNegativeButton);
            axis.rawValue = 0;
            if (positive && negative)
                break;
            if (positive)
            {
                if (axis.snap && axis.value < 0)
                    axis.value = 0;
                else
                {
                    axis.value += dt * axis.sensitivity;
                    if (axis.value < 0)
                        axis.value += dt * axis.gravity;
                }
                axis.value = std::min(axis.value, 1.0f);
                axis.rawValue = 1;
            }
            else if (negative)
            {
                if (axis.snap && axis.value > 0)
                    axis.value = 0;
                else
                {
                    axis.value -= dt * axis.sensitivity;
                    if (axis.value > 0)
                        axis.value -= dt * axis.gravity;
                }
                axis.value = std::max(axis.value, -1.0f);
                axis.rawValue = -1;
            }
            else if (axis.gravity != 0)
                axis.value = TowardsZero(axis.value, dt * axis.gravity);
            break;
        }
        case kAxisMouseMovement:
        {
            float raw;
            switch (axis.axis)
            {
                case 0: raw = m_MouseDelta.x; break;
                case 1: raw = m_MouseDelta.y; break;
                case 3: raw = m_ScrollDelta.x; break;
                default: raw = m_ScrollDelta.y; break;
            }
            axis.rawValue = raw;
            axis.value = raw * axis.sensitivity;
            break;
        }
        case kAxisJoystick:
        {
            const float raw = GetJoystickAxis(axis.joyNum, axis.axis);
            axis.rawValue = raw;
            axis.value = DeadZone(raw * axis.sensitivity, axis.dead);
            break;
        }
        default:
            break;
    }

    if (axis.invert)
    {
        axis.value = -axis.value;
        axis.rawValue = -axis.rawValue;
    }
}

void InputManager::UpdateAxes()
{
    for (int column = 0; column < kJoystickAxisCount; ++column)
    {
        float combined = 0;
        for (int row = 1; row < kJoystickRowCount; ++row)
            if (std::fabs(m_Joysticks[row][column]) > std::fabs(combined))
                combined = m_Joysticks[row][column];
        m_Joysticks[0][column] = combined;
    }
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        UpdateAxis(axis, dt);
}

template<class Visit>
void InputManager::ForEachAxisNamed(const char* name, Visit visit) const
{
    const size_t length = std::strlen(name);
    const uint32_t hash = HashName(name, length);
    for (const InputAxis& axis : m_Axes)
        if (axis.GetNameHash() == hash && axis.m_Name.size() == length && std::memcmp(axis.m_Name.c_str(), name, length) == 0)
            visit(axis);
}

bool InputManager::AnyButtonIn(const char* name, const KeySet& set) const
{
    bool found = false;
    ForEachAxisNamed(name, [&](const InputAxis& axis) {
        if (axis.type == kAxisKeyOrMouseButton)
            for (int code : {axis.positiveButton, axis.negativeButton, axis.altPositiveButton, axis.altNegativeButton})
                found = found || (code >= 0 && code < kKeyCodeCount && set.Test(code));
    });
    return found;
}

bool InputManager::GetButtonDown(const char* name) const
{
    return AnyButtonIn(name, m_KeysPressed);
}

bool InputManager::GetButtonUp(const char* name) const
{
    return AnyButtonIn(name, m_KeysReleased);
}

float InputManager::GetAxisRaw(const char* name) const
{
    float result = 0;
    ForEachAxisNamed(name, [&](const InputAxis& axis) {
        const float v = axis.type == kAxisKeyOrMouseButton ? axis.rawValue : axis.value;
        if (std::fabs(v) > std::fabs(result))
            result = v;
    });
    return result;
}

void InputManager::SimulateMouseWithTouches(int displayIndex)
{
    const int down = CountActiveDirectTouches();
    if (m_SimulateMouseWithTouches)
        for (int i = 0; i < 3; ++i)
        {
            if (i < down)
                SetKeyState(kMouseButton0KeyCode + i, true);
            else if (i < m_PreviousTouchCount)
                SetKeyState(kMouseButton0KeyCode + i, false);
        }
    m_PreviousTouchCount = down;

    // The average of the touches (indirect ones left out); a canceled touch
    // puts it out of every window for this frame.
    Vector2f sum(0, 0);
    int averaged = 0;
    bool canceled = false;
    int clickCount = 1;
    Touch touch;
    for (int i = 0; GetTouch(i, touch); ++i)
    {
        clickCount = std::max(clickCount, int(touch.tapCount));
        if (touch.type == kTouchIndirect)
            continue;
        sum.x += touch.position.x;
        sum.y += touch.position.y;
        ++averaged;
        canceled = canceled || touch.phase == kTouchCanceled;
    }
    // Only touches that were averaged move the mouse (with indirect touches
    // alone there is no average).
    if (averaged > 0)
    {
        const Vector2f average = canceled ? Vector2f(FLT_MAX, FLT_MAX) : Vector2f(sum.x / averaged, sum.y / averaged);
        m_MousePosition = average;
        m_MouseDelta = Vector2f(average.x - m_PreviousTouchAverage.x, average.y - m_PreviousTouchAverage.y);
        m_ScrollDelta = Vector2f(0, 0);
        m_PreviousTouchAverage = average;
    }

    const bool isDown[2] = {0 < down, 1 < down};
    const float moved = m_MouseDelta.x * m_MouseDelta.x + m_MouseDelta.y * m_MouseDelta.y +
                        m_ScrollDelta.x * m_ScrollDelta.x + m_ScrollDelta.y * m_ScrollDelta.y;
    const float height = float(GetScreenManager().GetHeight());
    const Vector2f guiPosition(m_MousePosition.x, height - m_MousePosition.y);
    if (moved > 0.000001f)
    {
        if (m_MouseButtonWasDown[1] && isDown[1])
            QueueMouseEvent(displayIndex, kInputEventMouseDrag, 1, guiPosition, clickCount);
        else if (m_MouseButtonWasDown[0] && isDown[0])
            QueueMouseEvent(displayIndex, kInputEventMouseDrag, 0, guiPosition, clickCount);
    }
    for (int button = 0; button < 2; ++button)
    {
        if (isDown[button] == m_MouseButtonWasDown[button])
            continue;
        QueueMouseEvent(displayIndex, isDown[button] ? kInputEventMouseDown : kInputEventMouseUp, button, guiPosition,
                        clickCount);
        if (!isDown[button])
            QueueMouseEvent(displayIndex, kInputEventMouseUp, button, Vector2f(FLT_MAX, FLT_MAX), clickCount);
        m_MouseButtonWasDown[button] = isDown[button];
    }
}

void InputManager::QueueMouseEvent(int displayIndex, int64_t type, int button, const Vector2f& position, int clickCount)
{
    InputEvent event(displayIndex);
    event.type = type;
    event.button = button;
    event.mousePosition = position;
    event.delta = m_MouseDelta;
    event.pressure = 1;
    event.clickCount = clickCount;
    GetGUIEventManager().QueueEvent(event);
}

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Axes, "m_Axes");
    // Data from before the navigation axes gains them.
    if constexpr (TransferFunction::IsReading())
        if (transfer.IsStoredVersionAtMost(1))
            AddDefaultAxes(kFirstNavigationAxis);
}
IMPLEMENT_OBJECT_SERIALIZE(InputManager)

// ---------------------------------------------------------------- joystick names

JoystickNameRegistry::JoystickNameRegistry() : m_Entries(kMemInput)
{
}

int JoystickNameRegistry::GetOrAddIndex(const char* name)
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (std::strcmp(m_Entries[i].name.c_str(), name) == 0)
            return int(i);
    Entry entry;
    entry.name = name;
    entry.connected = true;
    m_Entries.push_back(entry);
    return int(m_Entries.size()) - 1;
}

void JoystickNameRegistry::SetConnected(const char* name, bool connected)
{
    if (name == nullptr)
        return;
    for (Entry& entry : m_Entries)
        if (std::strcmp(entry.name.c_str(), name) == 0)
            entry.connected = connected;
}

JoystickNameRegistry& GetJoystickNameRegistry()
{
    return s_JoystickNames.Get();
}
