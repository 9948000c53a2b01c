#pragma once
// The server selection read from JSON at start-up: the selected server's
// name and the known servers with host and port. Channel 1 connects to the
// selected server; the debug overlay shows its name and host.
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
class ServerEntry : public sys::Object
{
    BRUME_SCRIPT_CLASS(ServerEntry, sys::Object)
public:
    // Host and port both non-empty.
    bool IsValid() const;

    sys::Ref<sys::String> Name;
    sys::Ref<sys::String> Host;
    sys::Ref<sys::String> Port; // decimal text
};

class ServerConfig : public sys::Object
{
    BRUME_SCRIPT_CLASS(ServerConfig, sys::Object)
public:
    // Raises the reader's error for malformed text.
    static sys::Ref<ServerConfig> Parse(const char* json);

    // The first entry of that name (ordinal); entries without a name are
    // skipped. Null when none.
    ServerEntry* Find(sys::String* name) const;
    // The entry named by Server, cached once found; null (and nothing cached)
    // when none matches.
    ServerEntry* GetSelected();
    // Null without a selected entry.
    sys::String* GetHost();
    // 0 without a selected entry; FormatException for a port that is not a
    // decimal number.
    int32_t GetPort();

    sys::Ref<sys::String> Server;
    sys::Ref<sys::Array> Servers; // ServerEntry[]

private:
    sys::Ref<ServerEntry> m_Selected;
};
} // namespace game
