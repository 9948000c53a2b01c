#include "game/net/NetConfig.h"

#include "platform/scripting-runtime/TextCodecs.h"

namespace game
{
namespace
{
core::string& Identifier()
{
    static core::string identifier;
    return identifier;
}
} // namespace

const core::string& NetConfig::GetClientIdentifier()
{
    return Identifier();
}

void NetConfig::SetClientIdentifier(const char* guidText)
{
    Identifier() = core::string(guidText != nullptr ? guidText : "");
}

bool NetConfig::GetClientIdentifierBytes(uint8_t out[16])
{
    return sys::ParseGuid(Identifier().c_str(), out);
}
} // namespace game
