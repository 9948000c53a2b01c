#pragma once
// The outcome of a request or response: the server code from the head of a
// response (0-9999 success), a local code the client sets itself (0 none,
// -1 send failed, -2 already pending, -3 response without a pending
// request, and the parsers' own codes) and a detail text naming the
// message. A small value, copied.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"

namespace game
{
class PacketReader;

class NetResult
{
public:
    NetResult() = default;
    NetResult(uint16_t serverCode, int32_t localCode) : m_ServerCode(serverCode), m_LocalCode(static_cast<uint16_t>(localCode)) {}
    NetResult(const char* detail, int32_t localCode);

    static NetResult Ok() { return NetResult(); }
    static NetResult SendFailed() { return NetResult(uint16_t(0), -1); }
    static NetResult AlreadyPending() { return NetResult(uint16_t(0), -2); }
    static NetResult LocalError3() { return NetResult(uint16_t(0), -3); }

    // The i16 result header; EndOfStreamException for fewer than 2 bytes.
    static void Read(NetResult* result, PacketReader& reader);
    static NetResult Read(PacketReader& reader);

    bool IsOk() const { return m_ServerCode <= 9999 && m_LocalCode == 0; }
    bool IsLocalOk() const { return m_LocalCode == 0; }
    uint16_t get_ServerCode() const { return m_ServerCode; }
    uint16_t get_Code() const { return m_ServerCode; }
    // Unsigned: -1 reads 0xFFFF.
    uint16_t get_LocalCode() const { return m_LocalCode; }
    void set_LocalCode(int32_t code) { m_LocalCode = static_cast<uint16_t>(code); }
    bool HasDetail() const { return m_HasDetail; }
    const core::string& get_Detail() const { return m_Detail; }

    // The user text of a failure (texts through the hook table).
    core::string GetMessage() const;
    core::string GetServerMessage() const;
    core::string GetLocalMessage() const;
    core::string ToString() const;

    static constexpr int32_t kGenericTextId = 999018;

private:
    core::string Composed(int32_t code) const;

    uint16_t m_ServerCode = 0;
    uint16_t m_LocalCode = 0;
    bool m_HasDetail = false;
    core::string m_Detail;
};
} // namespace game
