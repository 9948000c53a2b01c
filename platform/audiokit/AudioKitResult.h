#pragma once

// Result codes of the software audio kit. Callers test some of them by
// value, so the numbers are fixed; the rest only need to be distinct.
namespace audiokit
{
enum Result : int
{
    kOK = 0,
    kErrChannelAlloc = 10,   // no free channel
    kErrFileBad = 19,
    kErrCouldNotSeek = 20,
    kErrFileEof = 22,
    kErrFileNotFound = 23,
    kErrFormat = 25,         // unsupported or malformed format
    kErrInvalidFloat = 35,   // NaN, infinite or denormal value
    kErrInvalidHandle = 36,
    kErrInvalidParam = 37,
    kErrMemory = 43,
    kErrNotReady = 54,       // sound still opening
    kErrOutputInit = 60,
    kErrUninitialized = 78,
    kErrUnsupported = 80,
    kErrDspConnection = 5,
    kResultTextCount = 96,
};

// Text of a code; codes outside the table read "Unknown error.".
const char* ErrorString(int result);
}
