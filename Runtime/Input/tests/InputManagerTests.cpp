#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/TouchTracking.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "serialize/MemoryCacheReader.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/SafeReadTransfer.h"
#include "serialize/TypeTree.h"

namespace
{
double g_InputNow = 50.0;
double InputTestClock()
{
    return g_InputNow;
}

template<class T>
T* Make()
{
    return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

TEST(InputKeys, NamesTable)
{
    struct Row
    {
        const char* name;
        int code;
    };
    static const Row kRows[] = {
        {"mouse 0", 323},  {"mouse 6", 329},   {"joystick button 0", 330}, {"joystick button 19", 349},
        {"joystick 1 button 0", 350}, {"joystick 3 button 5", 395}, {"joystick 16 button 19", 669},
        {"space", 32},     {"!", 33},          {"@", 64},    {"[", 91},     {"\\", 92},  {"`", 96},   {"a", 97},
        {"z", 122},        {"delete", 127},    {"world 0", 160}, {"world 95", 255}, {"[0]", 256}, {"[+]", 270},
        {"enter", 271},    {"page down", 281}, {"f1", 282},  {"f15", 296},  {"numlock", 300}, {"undo", 322},
        // case-sensitive, no partial names; the empty and unknown names are 0
        {"Space", 0},      {"spac", 0},        {"", 0},      {"%", 0},      {"joystick 17 button 0", 0},
    };
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.code, StringToKey(row.name));
    }
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        if (KeyToString(code)[0] != '\0')
        {
            EXPECT_EQ(code, StringToKey(KeyToString(code))) << code;
        }
    }
    EXPECT_STREQ("", KeyToString(37));
    EXPECT_STREQ("", KeyToString(-1));
    EXPECT_STREQ("", KeyToString(kKeyCodeCount));
    EXPECT_EQ(0, StringToKey(nullptr));
    EXPECT_EQ(395, JoystickButtonKeyCode(3, 5));
    EXPECT_EQ(0, JoystickButtonKeyCode(17, 0));
    EXPECT_EQ(0, JoystickButtonKeyCode(1, 20));
    EXPECT_EQ(0, JoystickButtonKeyCode(-1, 0));
}

class InputManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetTimeManagerClock(&InputTestClock);
        time = Make<TimeManager>();
        input = Make<InputManager>();
        GameManagerTable::Set(kTimeManagerSlot, time);
        GameManagerTable::Set(kInputManagerSlot, input);
        time->ResetTime(true);
        g_InputNow += 0.1;
        time->Update();
        g_InputNow += 0.1;
        time->Update();
        GetGUIEventManager().Clear();
    }
    void TearDown() override
    {
        Object::DestroyAndFree(input);
        Object::DestroyAndFree(time);
        SetTimeManagerClock(nullptr);
        SetPublishedTouches(nullptr, 0);
        GetGUIEventManager().Clear();
    }
    // One frame of 0.1 s as the player loop runs it.
    void Frame()
    {
        g_InputNow += 0.1;
        time->Update();
        input->UpdateAxes();
    }
    void EndFrame() { input->ClearFrameState(); }
    InputAxis& Axis(size_t index) { return input->GetAxes()[index]; }

    TimeManager* time = nullptr;
    InputManager* input = nullptr;
};

TEST_F(InputManagerTest, KeyAxisSnapAndGravity)
{
    const int right = StringToKey("right"), left = StringToKey("left");
    const InputAxis& horizontal = Axis(0);
    ASSERT_EQ("Horizontal", std::string(horizontal.GetName().c_str()));
    struct Step
    {
        bool right, left;
        float value, raw;
    };
    static const Step kSteps[] = {
        // rising by sensitivity × dt, up to 1
        {true, false, 0.3f, 1}, {true, false, 0.6f, 1}, {true, false, 0.9f, 1}, {true, false, 1, 1}, {true, false, 1, 1},
        // both: kept
        {true, true, 1, 0},
        // the other way: snaps to 0 first
        {false, true, 0, -1}, {false, true, -0.3f, -1}, {false, true, -0.6f, -1},
        // released: back towards 0 by gravity × dt, stopping there
        {false, false, -0.3f, 0}, {false, false, 0, 0}, {false, false, 0, 0},
    };
    for (size_t i = 0; i < sizeof(kSteps) / sizeof(kSteps[0]); ++i)
    {
        SCOPED_TRACE(i);
        input->SetKeyState(right, kSteps[i].right);
        input->SetKeyState(left, kSteps[i].left);
        Frame();
        EXPECT_NEAR(kSteps[i].value, horizontal.value, 1e-5f);
        EXPECT_EQ(kSteps[i].raw, horizontal.rawValue);
        EndFrame();
    }
    EXPECT_EQ(0.0f, horizontal.value);

    // A key pressed and released within one frame still counts that frame.
    input->SetKeyState(StringToKey("d"), true);
    input->SetKeyState(StringToKey("d"), false);
    EXPECT_TRUE(input->GetButtonDown("Horizontal"));
    EXPECT_TRUE(input->GetButtonUp("Horizontal"));
    EXPECT_FALSE(input->GetButtonDown("Vertical"));
    Frame();
    EXPECT_NEAR(0.3f, horizontal.value, 1e-5f);
    EndFrame();
    EXPECT_FALSE(input->GetButtonDown("Horizontal"));
}

TEST_F(InputManagerTest, KeyCodesOutOfRangeAreIgnored)
{
    for (int code : {-1, kKeyCodeCount, 100000, -100000})
    {
        input->SetKeyState(code, true);
        EXPECT_FALSE(input->GetKey(code));
        input->SetKeyState(code, false);
        EXPECT_FALSE(input->GetKeyUp(code));
    }
    input->SetKeyState(kKeyCodeCount - 1, true);
    EXPECT_TRUE(input->GetKeyDown(kKeyCodeCount - 1));
    EXPECT_TRUE(input->GetButtonDown("Jump") == false);
}

TEST_F(InputManagerTest, JoystickDeadZoneAndInvert)
{
    struct Row
    {
        float dead, sensitivity;
        bool invert;
        float raw, value;
    };
    static const Row kRows[] = {
        {0.19f, 1, true, 0.5f, -(0.5f - 0.19f) / (1 - 0.19f)},
        {0.19f, 1, false, -0.5f, -(0.5f - 0.19f) / (1 - 0.19f)},
        {0.19f, 1, true, 0.1f, 0},
        {0.19f, 3, false, 0.5f, 1},
        {0.19f, 1, true, -2, 1},
        // a dead zone of 1 leaves nothing, even at full tilt
        {1, 1, false, 1, 0},
        {1, 1, false, -1, 0},
    };
    dynamic_array<InputAxis>& axes = input->GetAxes();
    axes.clear();
    InputAxis axis("Stick");
    axis.type = kAxisJoystick;
    axis.joyNum = 2;
    axis.axis = 27;
    axes.push_back(axis);
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(testing::Message() << row.dead << " " << row.raw);
        axes[0].dead = row.dead;
        axes[0].sensitivity = row.sensitivity;
        axes[0].invert = row.invert;
        axes[0].value = 0;
        input->SetJoystickAxis(2, 27, row.raw);
        Frame();
        EXPECT_NEAR(row.value, axes[0].value, 1e-5f);
        EXPECT_EQ(row.invert ? -row.raw : row.raw, axes[0].rawValue);
    }

    // Row 0 takes the largest magnitude of rows 1-16; a tie keeps the earlier.
    input->SetJoystickAxis(1, 5, 0.3f);
    input->SetJoystickAxis(2, 5, -0.6f);
    input->SetJoystickAxis(3, 5, 0.6f);
    input->SetJoystickAxis(17, 5, 0.9f); // no such row
    input->SetJoystickAxis(1, 28, 0.9f); // no such axis
    input->UpdateAxes();
    EXPECT_EQ(-0.6f, input->GetJoystickAxis(0, 5));
    EXPECT_EQ(0.0f, input->GetJoystickAxis(17, 5));
}

TEST_F(InputManagerTest, AxisRawTakesTheLargestMagnitude)
{
    input->SetJoystickAxis(1, 0, 0.5f);
    Frame();
    EXPECT_NEAR((0.5f - 0.19f) / (1 - 0.19f), input->GetAxisRaw("Horizontal"), 1e-6f);
    input->SetKeyState(StringToKey("right"), true);
    Frame();
    EXPECT_EQ(1.0f, input->GetAxisRaw("Horizontal"));
    EXPECT_EQ(0.0f, input->GetAxisRaw("horizontal"));
    EXPECT_EQ(0.0f, input->GetAxisRaw("Nothing"));

    input->SetMouseDelta(Vector2f(-20, 4));
    Frame();
    EXPECT_NEAR(-2.0f, input->GetAxisRaw("Mouse X"), 1e-6f);
    EXPECT_NEAR(0.4f, input->GetAxisRaw("Mouse Y"), 1e-6f);

    input->ResetInputAxes();
    EXPECT_EQ(0.0f, input->GetAxisRaw("Horizontal"));
    EXPECT_FALSE(input->GetKey(StringToKey("right")));
}

// Axes after a write and a read, one line each.
std::vector<std::string> Describe(InputManager& manager)
{
    std::vector<std::string> out;
    for (const InputAxis& a : manager.GetAxes())
        out.push_back(std::string(a.GetName().c_str()) + "|" + a.descriptiveName.c_str() + "|" + KeyToString(a.positiveButton) +
                      "|" + KeyToString(a.negativeButton) + "|" + KeyToString(a.altPositiveButton) + "|" +
                      KeyToString(a.altNegativeButton) + "|" + std::to_string(a.type) + " " + std::to_string(a.axis) + " " +
                      std::to_string(a.joyNum) + " " + std::to_string(a.gravity) + " " + std::to_string(a.dead) + " " +
                      std::to_string(a.sensitivity) + " " + std::to_string(a.snap) + std::to_string(a.invert));
    return out;
}

void ReadWithTree(Object& object, const TypeTree& tree, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    BlockStreamReader& reader = transfer.Begin(tree, 0, bytes.size(), 0, kMemTempAlloc);
    reader.InitRead(cache, 0, bytes.size());
    object.TransferTolerantRead(transfer);
    reader.EndRead();
    ASSERT_FALSE(reader.HasFailed());
}

TEST_F(InputManagerTest, StreamedAndTypeTreeRoundTrips)
{
    InputAxis custom("Throw");
    custom.descriptiveName = "throw the ball";
    custom.positiveButton = StringToKey("joystick 3 button 5");
    custom.altNegativeButton = 1000; // written as no name, read back as no button
    custom.type = kAxisJoystick;
    custom.axis = 7;
    custom.joyNum = 16;
    custom.gravity = 2.5f;
    custom.snap = true;
    custom.invert = true;
    input->GetAxes().push_back(custom);
    input->GetAxes()[19].altNegativeButton = 0;
    const std::vector<std::string> expected = Describe(*input);
    input->GetAxes()[19].altNegativeButton = 1000;
    ASSERT_EQ(19u, expected.size());

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*input, bytes, 0);
    InputManager* streamed = Make<InputManager>();
    streamed->GetAxes().clear();
    ReadObjectFromVector(*streamed, bytes, 0);
    EXPECT_EQ(expected, Describe(*streamed));
    EXPECT_EQ(input->GetAxes()[18].GetNameHash(), streamed->GetAxes()[18].GetNameHash());

    TypeTree tree(kMemTempAlloc);
    GenerateTypeTree(*input, tree, 0);
    EXPECT_EQ(2, tree.Root().GetNode().version);
    InputManager* tolerant = Make<InputManager>();
    ReadWithTree(*tolerant, tree, bytes);
    EXPECT_EQ(expected, Describe(*tolerant));

    Object::DestroyAndFree(streamed);
    Object::DestroyAndFree(tolerant);
}

TEST_F(InputManagerTest, VersionOneDataGainsTheNavigationAxes)
{
    dynamic_array<InputAxis>& axes = input->GetAxes();
    axes.resize(15);
    axes[3].SetName("Kick");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*input, bytes, 0);
    TypeTree tree(kMemTempAlloc);
    GenerateTypeTree(*input, tree, 0);
    tree.GetNode(0).version = 1;

    InputManager* loaded = Make<InputManager>();
    ReadWithTree(*loaded, tree, bytes);
    const std::vector<std::string> described = Describe(*loaded);
    ASSERT_EQ(18u, described.size());
    EXPECT_EQ(0u, described[3].rfind("Kick|", 0));
    EXPECT_EQ("Submit||return||joystick button 0||0 0 0 1000.000000 0.001000 1000.000000 00", described[15]);
    EXPECT_EQ("Submit||enter||space||0 0 0 1000.000000 0.001000 1000.000000 00", described[16]);
    EXPECT_EQ("Cancel||escape||joystick button 1||0 0 0 1000.000000 0.001000 1000.000000 00", described[17]);
    Object::DestroyAndFree(loaded);
}

Touch MakeTouch(float x, float y, int32_t phase, int32_t type = kTouchDirect, int32_t taps = 1)
{
    Touch touch;
    touch.position = Vector2f(x, y);
    touch.phase = phase;
    touch.type = type;
    touch.tapCount = taps;
    return touch;
}

std::string DescribeEvents()
{
    std::string out;
    InputEvent event;
    while (GetGUIEventManager().PopEvent(event))
    {
        char line[128];
        const bool far = event.mousePosition.x == FLT_MAX && event.mousePosition.y == FLT_MAX;
        std::snprintf(line, sizeof(line), "%d/%d@%s(%g,%g)d(%g,%g)c%d;", int(event.type), event.button,
                      far ? "far" : "", far ? 0.0 : event.mousePosition.x, far ? 0.0 : event.mousePosition.y,
                      event.delta.x, event.delta.y, event.clickCount);
        out += line;
        EXPECT_EQ(1.0f, event.pressure);
    }
    return out;
}

TEST_F(InputManagerTest, TouchSimulationDragAndDoubleUp)
{
    GetScreenManager().SetSize(640, 480);
    struct Step
    {
        std::vector<Touch> touches;
        const char* events;
        bool mouse0Down;
    };
    const Step kSteps[] = {
        // first touch: the mouse jumps there (no drag yet) and button 0 goes down
        {{MakeTouch(100, 100, kTouchBegan)}, "0/0@(100,380)d(100,100)c1;", true},
        {{MakeTouch(110, 100, kTouchMoved)}, "3/0@(110,380)d(10,0)c1;", true},
        {{MakeTouch(110, 90, kTouchMoved, kTouchDirect, 2)}, "3/0@(110,390)d(0,-10)c2;", true},
        // lifted: an up event, then a second one far away
        {{MakeTouch(110, 90, kTouchEnded)}, "1/0@(110,390)d(0,0)c1;1/0@far(0,0)d(0,0)c1;", false},
        // only an indirect touch: no average, the mouse stays
        {{MakeTouch(300, 300, kTouchBegan, kTouchIndirect)}, "", false},
        // two fingers: buttons 0 and 1, the mouse at their average
        {{MakeTouch(100, 100, kTouchBegan), MakeTouch(200, 100, kTouchBegan)},
         "0/0@(150,380)d(40,10)c1;0/1@(150,380)d(40,10)c1;", true},
        {{MakeTouch(110, 100, kTouchMoved), MakeTouch(210, 100, kTouchMoved)}, "3/1@(160,380)d(10,0)c1;", true},
        // both gone at once (no touch left to move the mouse)
        {{}, "1/0@(160,380)d(0,0)c1;1/0@far(0,0)d(0,0)c1;1/1@(160,380)d(0,0)c1;1/1@far(0,0)d(0,0)c1;", false},
    };
    for (size_t i = 0; i < sizeof(kSteps) / sizeof(kSteps[0]); ++i)
    {
        SCOPED_TRACE(i);
        SetPublishedTouches(kSteps[i].touches.data(), int(kSteps[i].touches.size()));
        input->SimulateMouseWithTouches(0);
        EXPECT_EQ(kSteps[i].events, DescribeEvents());
        EXPECT_EQ(kSteps[i].mouse0Down, input->GetKey(kMouseButton0KeyCode));
        EXPECT_FALSE(std::isnan(input->GetMousePosition().x));
        EndFrame();
    }
}

TEST(GUIEventQueue, IndicesFromScriptsAreChecked)
{
    GUIEventManager& queue = GetGUIEventManager();
    queue.Clear();
    for (int display : {0, 1, 0})
    {
        InputEvent event(display);
        event.button = queue.GetEventCount();
        event.SetCommandName("Copy");
        queue.QueueEvent(event);
    }
    EXPECT_EQ(3, queue.GetEventCount());
    EXPECT_EQ(nullptr, queue.GetEventAt(3));
    EXPECT_EQ(nullptr, queue.GetEventAt(-1));
    queue.RemoveEventAt(3);
    queue.RemoveEventAt(-1);
    EXPECT_EQ(3, queue.GetEventCount());
    EXPECT_EQ(2, queue.FindLastEventForDisplay(0)->button);
    EXPECT_EQ(nullptr, queue.FindLastEventForDisplay(5));
    queue.RemoveEventAt(1);
    EXPECT_EQ(nullptr, queue.FindLastEventForDisplay(1));
    InputEvent popped;
    ASSERT_TRUE(queue.PopEvent(popped));
    EXPECT_EQ(0, popped.button);
    EXPECT_STREQ("Copy", popped.commandName);
    ASSERT_TRUE(queue.PopEvent(popped));
    EXPECT_EQ(2, popped.button);
    EXPECT_FALSE(queue.PopEvent(popped));
}

TEST(JoystickNames, IndicesAndConnection)
{
    JoystickNameRegistry registry;
    EXPECT_EQ(-1, registry.GetOrAddIndex(nullptr));
    EXPECT_EQ(0, registry.GetOrAddIndex("pad"));
    EXPECT_EQ(1, registry.GetOrAddIndex("Pad"));
    EXPECT_EQ(0, registry.GetOrAddIndex("pad"));
    EXPECT_TRUE(registry.IsConnected(0));
    registry.SetConnected("pad", false);
    EXPECT_FALSE(registry.IsConnected(0));
    EXPECT_TRUE(registry.IsConnected(1));
    EXPECT_EQ(2, registry.GetCount());
}
}
