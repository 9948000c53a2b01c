#pragma once
// The transport's settings. The client identifier is the GUID the server
// knows this client by; no value is built in: the game sets it from its
// configuration before the first connect, and a connect without a valid
// GUID fails.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"

namespace game
{
struct NetConfig
{
    static constexpr uint16_t kHeaderSize = 8;
    static constexpr int32_t kBufferSize = 16384;
    static constexpr int32_t kSequenceLimit = 200;
    // The longest body a 16-bit frame length carries.
    static constexpr int32_t kMaxBodySize = 65535 - kHeaderSize;
    static constexpr float kKeepAliveSeconds = 180.0f;
    static constexpr int32_t kSocketTimeoutMs = 1000;

    static const core::string& GetClientIdentifier();
    static void SetClientIdentifier(const char* guidText);
    // The identifier's 16 wire bytes; false when the text is no GUID.
    static bool GetClientIdentifierBytes(uint8_t out[16]);
};
} // namespace game
