#include "platform/audiokit/AudioKitResult.h"

namespace audiokit
{
const char* ErrorString(int result)
{
    switch (result)
    {
    case kOK: return "No errors.";
    case kErrDspConnection: return "A DSP connection could not be made (it would form a loop or the unit is invalid).";
    case kErrChannelAlloc: return "No free channel is left to play on.";
    case kErrFileBad: return "The file could not be read.";
    case kErrCouldNotSeek: return "The file could not be seeked.";
    case kErrFileEof: return "The end of the file was reached.";
    case kErrFileNotFound: return "The file was not found.";
    case kErrFormat: return "The sound's format is not supported or its data is malformed.";
    case kErrInvalidFloat: return "A value is not a finite, normal float.";
    case kErrInvalidHandle: return "The handle is no longer valid.";
    case kErrInvalidParam: return "A parameter is out of range.";
    case kErrMemory: return "Not enough memory.";
    case kErrNotReady: return "The sound is still opening.";
    case kErrOutputInit: return "The output could not be initialised.";
    case kErrUninitialized: return "The system is not initialised.";
    case kErrUnsupported: return "The operation is not supported.";
    default: break;
    }
    if (result > 0 && result < kResultTextCount)
        return "Audio kit error.";
    return "Unknown error.";
}
}
