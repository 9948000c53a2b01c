#pragma once
// The yield instructions a coroutine returns to say when it resumes. The
// engine's scheduler recognises YieldInstruction, WaitForEndOfFrame,
// WaitForFixedUpdate and WaitForSeconds by class and reads WaitForSeconds'
// first field.
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace BrumeEngine
{
class YieldInstruction : public sys::Object
{
    BRUME_SCRIPT_CLASS(YieldInstruction, sys::Object)
};

// Resumes after the frame has been rendered.
class WaitForEndOfFrame : public YieldInstruction
{
    BRUME_SCRIPT_CLASS(WaitForEndOfFrame, YieldInstruction)
};

// Resumes at the next fixed-update step.
class WaitForFixedUpdate : public YieldInstruction
{
    BRUME_SCRIPT_CLASS(WaitForFixedUpdate, YieldInstruction)
};

// Resumes after that many seconds of game time.
class WaitForSeconds : public YieldInstruction
{
    BRUME_SCRIPT_CLASS(WaitForSeconds, YieldInstruction)
public:
    explicit WaitForSeconds(float seconds) : m_Seconds(seconds) {}
    WaitForSeconds() = default;
    float m_Seconds = 0.0f;
};
} // namespace BrumeEngine
