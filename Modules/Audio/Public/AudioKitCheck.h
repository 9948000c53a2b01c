#pragma once
// Kit calls whose failure is logged and then ignored: the caller goes on.
#include "platform/audiokit/AudioKitResult.h"

audiokit::Result AudioKitCheckFailed(audiokit::Result result, const char* file, int line, const char* call);

inline audiokit::Result AudioKitCheck(audiokit::Result result, const char* file, int line, const char* call)
{
    return result == audiokit::kOK ? result : AudioKitCheckFailed(result, file, line, call);
}

#define AUDIOKIT_CHECK(call) AudioKitCheck((call), __FILE__, __LINE__, #call)
