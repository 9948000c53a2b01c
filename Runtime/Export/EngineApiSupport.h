#pragma once
// Engine operations behind the application, gradient, culling-group and
// playable bindings, and the log-callback bridge through which the log
// system reaches the scripting side's Application.CallLogCallback.
#include <cstdint>

#include "Runtime/Animation/PlayableHandle.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class CullingGroup;
class Gradient;

// Registered in the global log-message list while the scripting side has a
// log callback: calls Application.CallLogCallback (message, stack trace,
// type, main-thread flag) from threads attached to the runtime only; an
// exception it raises is logged without the callback flag.
void ApplicationLogCallback(const LogEntry& entry, LogType type, bool mainThread);

namespace Application_Bindings
{
// True registers the bridge once; false removes it.
void SetLogCallbackDefined(bool defined);
} // namespace Application_Bindings

namespace Gradient_Bindings
{
// Default keys (two white keys of each kind).
Gradient* Init();
// Null is ignored.
void Cleanup(Gradient* gradient);
// The time clamped to [0, 1], in the gradient's mode.
ColorRGBAf Evaluate(const Gradient& gradient, float time);
// A scripting array of GradientColorKey (colour and time, five floats).
// Null, or more than eight keys, is logged and leaves the gradient as it was.
void SetColorKeys(Gradient& gradient, ScriptingArrayPtr keys);
} // namespace Gradient_Bindings

namespace CullingGroup_Bindings
{
// Null is ignored.
void Dispose(CullingGroup* group);
// Logs that the group was not disposed, then disposes it.
void FinalizerFailure(CullingGroup* group);
} // namespace CullingGroup_Bindings

// True for a current handle; ArgumentException "The Playable is invalid. It
// has either been Disposed or was never created." for a stale or unknown one;
// ArgumentNullException "The Playable is null." for the null handle unless
// allowed.
bool PlayableHandleCheck(const PlayableHandle& handle, bool allowNull);
