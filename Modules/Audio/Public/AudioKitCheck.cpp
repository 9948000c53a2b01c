#include "Modules/Audio/Public/AudioKitCheck.h"

#include "Runtime/Logging/LogAssert.h"

audiokit::Result AudioKitCheckFailed(audiokit::Result result, const char* file, int line, const char* call)
{
    LOG_ERROR("%s(%d) : Error executing %s (%s)", file, line, call, audiokit::ErrorString(result));
    return result;
}
