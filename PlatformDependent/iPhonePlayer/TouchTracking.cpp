#include "PlatformDependent/iPhonePlayer/TouchTracking.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Classes/BrumeAppController.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIScreen.h"

namespace
{
struct TouchSlot
{
    Touch touch;
    std::shared_ptr<UITouch> object; // empty: the slot is free
    uint32_t lastUpdateFrame = 0;
    double timestamp = 0;
    int32_t pendingPhase = 0; // 0 none, else ended or canceled
};

struct TouchState
{
    TouchSlot slots[kMaxTouchCount];
    int slotsInUse = 0;
    TouchSlot published[kMaxTouchCount];
    int publishedCount = 0;
    uint32_t frame = 1;
    bool legacy = true;
    std::vector<const UIView*> ignoredViews;
    std::vector<const UIView*> renderingViews;
};

bool IsOver(int32_t phase)
{
    return phase == kTouchEnded || phase == kTouchCanceled;
}

bool Contains(const std::vector<const UIView*>& views, const UIView* view)
{
    return std::find(views.begin(), views.end(), view) != views.end();
}

void ClearSlots(TouchState& state)
{
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        TouchSlot& slot = state.slots[i];
        slot.touch.fingerId = i;
        slot.object.reset();
        slot.lastUpdateFrame = 0;
        slot.touch.phase = kTouchCanceled;
        slot.pendingPhase = 0;
    }
    state.slotsInUse = 0;
    for (int i = 0; i < state.publishedCount; ++i)
        state.published[i].object.reset();
    state.publishedCount = 0;
}

TouchState& State()
{
    // Lives to the end of the process; slots start canceled and free.
    static TouchState* s_State = [] {
        TouchState* state = new TouchState();
        ClearSlots(*state);
        return state;
    }();
    return *s_State;
}

void ResetSlot(TouchSlot& slot, int32_t phase)
{
    slot.touch.deltaPosition = Vector2f(0, 0);
    slot.touch.deltaTime = 0;
    slot.touch.tapCount = 0;
    slot.touch.phase = phase;
    slot.pendingPhase = 0;
    slot.touch.pressure = 1.0f;
    slot.touch.maximumPossiblePressure = 1.0f;
    slot.touch.altitudeAngle = 0;
    slot.touch.azimuthAngle = 0;
}

// Points in `view` to screen pixels, origin bottom-left.
Vector2f TouchLocationToScreen(CGPoint location, const UIView* view)
{
    const ScreenManager& screen = GetScreenManager();
    const double width = view != nullptr ? view->bounds.width : 0;
    const double height = view != nullptr ? view->bounds.height : 0;
    const double u = width > 0 ? location.x / width : 0;
    const double v = height > 0 ? location.y / height : 0;
    return Vector2f(float(screen.GetWidth() * u), float(screen.GetHeight() * (1.0 - v)));
}

// The slot following `touch`, or a free one taken for it; -1 when all are taken.
int SlotFor(TouchState& state, const std::shared_ptr<UITouch>& touch)
{
    for (int i = 0; i < state.slotsInUse; ++i)
    {
        const TouchSlot& slot = state.slots[i];
        if (slot.object == touch && !IsOver(slot.pendingPhase) &&
            (slot.lastUpdateFrame < state.frame || !IsOver(slot.touch.phase)))
            return i;
    }
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        if (state.slots[i].object)
            continue;
        state.slots[i].object = touch;
        state.slotsInUse = std::max(state.slotsInUse, i + 1);
        return i;
    }
    return -1;
}

void TrackTouch(TouchState& state, const std::shared_ptr<UITouch>& touch)
{
    if (Contains(state.ignoredViews, touch->view))
        return;
    const int index = SlotFor(state, touch);
    if (index < 0)
    {
        LOG_ERROR("Out of free touches!");
        return;
    }
    TouchSlot& slot = state.slots[index];
    Touch& record = slot.touch;
    const int32_t phase = touch->phase;
    if (phase == kTouchBegan)
    {
        slot.timestamp = touch->timestamp;
        ResetSlot(slot, phase);
    }
    else if (slot.lastUpdateFrame < state.frame)
        ResetSlot(slot, phase);
    else if (IsOver(phase))
    {
        // A began still to be published goes out first; the end follows.
        if (record.phase == kTouchBegan)
            slot.pendingPhase = phase;
        else
            record.phase = phase;
    }
    else if (phase == kTouchMoved && record.phase == kTouchStationary)
        record.phase = kTouchMoved;

    const UIView* view = Contains(state.renderingViews, touch->view) ? AppControllerRenderingView() : touch->view;
    record.type = touch->type;
    // Precise stylus data is off in this build.
    const CGPoint location = touch->locationInView(view);
    const CGPoint previous = touch->previousLocationInView(view);
    const Vector2f position = TouchLocationToScreen(location, view);
    const Vector2f previousPosition = TouchLocationToScreen(previous, view);
    record.position = position;
    record.rawPosition = Vector2f(float(location.x), float(location.y));
    record.deltaPosition.x += position.x - previousPosition.x;
    record.deltaPosition.y += position.y - previousPosition.y;
    record.radius = float(touch->majorRadius);
    record.radiusVariance = float(touch->majorRadiusTolerance);
    record.tapCount = touch->tapCount;
    record.deltaTime += float(std::max(0.0, touch->timestamp - slot.timestamp));
    slot.timestamp = touch->timestamp;
    slot.lastUpdateFrame = state.frame;
    if (touch->type == UITouchTypeStylus || IsForceTouchAvailable())
    {
        record.pressure = float(touch->force);
        record.maximumPossiblePressure = float(touch->maximumPossibleForce);
    }
    record.deltaTime = std::max(record.deltaTime, 0.0f);
    slot.timestamp = std::max(slot.timestamp, 0.0);
}
} // namespace

void ProcessTouchEvents(const UITouchSet& changed, const UITouchSet& all)
{
    // No new input system here to hand the sets to first.
    TouchState& state = State();
    if (!state.legacy)
        return;
    for (const std::shared_ptr<UITouch>& touch : changed)
        if (touch)
            TrackTouch(state, touch);
    // A touch the event no longer lists went away without an end.
    for (int i = 0; i < state.slotsInUse; ++i)
    {
        TouchSlot& slot = state.slots[i];
        if (!slot.object || IsOver(slot.touch.phase) || IsOver(slot.pendingPhase))
            continue;
        if (std::find(all.begin(), all.end(), slot.object) == all.end())
            slot.touch.phase = kTouchCanceled;
    }
}

void EndTouchFrame()
{
    TouchState& state = State();
    if (!state.legacy)
        return;
    const uint32_t frame = state.frame;
    for (int i = 0; i < state.slotsInUse; ++i)
    {
        TouchSlot& slot = state.slots[i];
        if (!slot.object || slot.lastUpdateFrame >= frame || IsOver(slot.touch.phase) || slot.pendingPhase == 0)
            continue;
        slot.touch.phase = slot.pendingPhase;
        slot.pendingPhase = 0;
        slot.touch.deltaPosition = Vector2f(0, 0);
        slot.lastUpdateFrame = frame;
    }
    for (int i = 0; i < state.slotsInUse; ++i)
    {
        TouchSlot& slot = state.slots[i];
        if (!slot.object || slot.lastUpdateFrame >= frame || IsOver(slot.touch.phase))
            continue;
        slot.touch.phase = kTouchStationary;
        slot.touch.deltaPosition = Vector2f(0, 0);
        slot.lastUpdateFrame = frame;
    }
    int published = 0;
    for (int i = 0; i < state.slotsInUse; ++i)
        if (state.slots[i].object)
            state.published[published++] = state.slots[i];
    for (int i = published; i < state.publishedCount; ++i)
        state.published[i].object.reset();
    state.publishedCount = published;
    ++state.frame;
    for (int i = 0; i < state.slotsInUse; ++i)
    {
        TouchSlot& slot = state.slots[i];
        if (!slot.object || IsOver(slot.touch.phase))
            slot.object.reset();
    }
    while (state.slotsInUse > 0 && !state.slots[state.slotsInUse - 1].object)
        --state.slotsInUse;
    // No game controllers to poll here.
    if (GameManagerTable::Has(kInputManagerSlot))
        GetInputManager().SimulateMouseWithTouches(0);
}

void ResetTouches()
{
    TouchState& state = State();
    state.frame = 1;
    ClearSlots(state);
}

int GetTouchCount()
{
    return State().publishedCount;
}

bool GetTouch(int index, Touch& touch)
{
    const TouchState& state = State();
    if (index < 0 || index >= state.publishedCount)
        return false;
    touch = state.published[index].touch;
    return true;
}

int CountActiveDirectTouches()
{
    const TouchState& state = State();
    int count = 0;
    for (int i = 0; i < state.publishedCount; ++i)
    {
        const TouchSlot& slot = state.published[i];
        if (slot.object && !IsOver(slot.touch.phase) && slot.touch.type != kTouchIndirect)
            ++count;
    }
    return count;
}

void SetViewTouchPolicy(UIView* view, int policy)
{
    TouchState& state = State();
    auto remove = [view](std::vector<const UIView*>& views) {
        views.erase(std::remove(views.begin(), views.end(), view), views.end());
    };
    remove(state.ignoredViews);
    remove(state.renderingViews);
    if (policy == 1)
        state.renderingViews.push_back(view);
    else if (policy == 0)
        state.ignoredViews.push_back(view);
}

void InputInitialize()
{
    // The new input system's platform backends are not built: its setting
    // changes nothing here.
    TouchState& state = State();
    const PlayerSettings* settings = TryGetPlayerSettings();
    state.legacy = settings == nullptr || !settings->disableOldInputManagerSupport;
    if (state.legacy)
        ResetTouches();
}

void InputShutdown()
{
    if (!State().legacy)
        return;
    ClearSlots(State());
    StopDeviceOrientationNotifications();
}

void InputPause()
{
}

bool IsLegacyTouchTrackingOn()
{
    return State().legacy;
}

int GetDeviceOrientation()
{
    UIDevice& device = UIDevice::CurrentDevice();
    if (!device.IsGeneratingDeviceOrientationNotifications())
        device.BeginGeneratingDeviceOrientationNotifications();
    return device.Orientation();
}

void StopDeviceOrientationNotifications()
{
    UIDevice& device = UIDevice::CurrentDevice();
    if (device.IsGeneratingDeviceOrientationNotifications())
        device.EndGeneratingDeviceOrientationNotifications();
}

bool IsForceTouchAvailable()
{
    // The screens here report no force-touch capability.
    return false;
}

bool IsStylusTouchSupported()
{
    static const bool s_Supported = IsStylusCapableModel();
    return s_Supported;
}

bool IsTouchPressureSupported()
{
    return IsForceTouchAvailable() || IsStylusTouchSupported();
}

bool IsMultiTouchEnabled()
{
    const UIView* view = AppControllerRenderingView();
    return view != nullptr && view->multipleTouchEnabled;
}

bool IsMousePresent()
{
    return false;
}

void SetPublishedTouches(const Touch* touches, int count)
{
    TouchState& state = State();
    count = std::clamp(count, 0, kMaxTouchCount);
    for (int i = 0; i < count; ++i)
    {
        state.published[i].touch = touches[i];
        state.published[i].object = std::make_shared<UITouch>();
    }
    for (int i = count; i < state.publishedCount; ++i)
        state.published[i].object.reset();
    state.publishedCount = count;
}
