#include "game/core/base/ServerConfig.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Scripting/Scripting.h"
#include "game/core/generic/JsonFile.h"
#include "platform/scripting-runtime/ScriptBuilder.h"

namespace game
{
namespace
{
bool IsEmpty(sys::String* text)
{
    return text == nullptr || text->Length() == 0;
}

bool SameText(sys::String* a, sys::String* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->Length() == b->Length() &&
           std::memcmp(a->Chars(), b->Chars(), sizeof(char16_t) * static_cast<size_t>(a->Length())) == 0;
}

sys::ScriptType* ArrayOf(sys::ScriptClass* element)
{
    return &sys::Array::ClassOf(element, 1)->byValue;
}
} // namespace

bool ServerEntry::IsValid() const
{
    return !IsEmpty(Host.Get()) && !IsEmpty(Port.Get());
}

sys::Ref<ServerConfig> ServerConfig::Parse(const char* json)
{
    return JsonFile::FromJson<ServerConfig>(json);
}

ServerEntry* ServerConfig::Find(sys::String* name) const
{
    if (Servers.Get() == nullptr)
        return nullptr;
    for (uintptr_t i = 0; i < Servers->Length(); ++i)
    {
        auto* entry = static_cast<ServerEntry*>(Servers->GetRef(i));
        if (entry != nullptr && entry->Name.Get() != nullptr && SameText(entry->Name.Get(), name))
            return entry;
    }
    return nullptr;
}

ServerEntry* ServerConfig::GetSelected()
{
    if (m_Selected.Get() != nullptr)
        return m_Selected.Get();
    if (Servers.Get() == nullptr || Server.Get() == nullptr)
        return nullptr;
    m_Selected = Find(Server.Get());
    return m_Selected.Get();
}

sys::String* ServerConfig::GetHost()
{
    ServerEntry* selected = GetSelected();
    return selected != nullptr ? selected->Host.Get() : nullptr;
}

int32_t ServerConfig::GetPort()
{
    ServerEntry* selected = GetSelected();
    if (selected == nullptr)
        return 0;
    const core::string text = ScriptingStringToCore(selected->Port.Get());
    const char* begin = text.c_str();
    while (*begin == ' ')
        ++begin;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    while (end != nullptr && *end == ' ')
        ++end;
    if (text.empty() || end == begin || *end != '\0')
        sys::RaiseNew("System", "FormatException", "Input string was not in a correct format.");
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        sys::RaiseNew("System", "OverflowException", "Value was either too large or too small for an Int32.");
    return int32_t(value);
}
} // namespace game

BRUME_SCRIPT_CLASS_IMPL(game::ServerEntry, "Game.dll", "", [](sys::ClassBuilder<game::ServerEntry>& c) {
    c.Flags(sys::kClassSerializable)
        .Field("name", &game::ServerEntry::Name)
        .Field("host", &game::ServerEntry::Host)
        .Field("port", &game::ServerEntry::Port);
})
BRUME_SCRIPT_CLASS_IMPL(game::ServerConfig, "Game.dll", "", [](sys::ClassBuilder<game::ServerConfig>& c) {
    c.Flags(sys::kClassSerializable)
        .Field("server", &game::ServerConfig::Server)
        .Field("servers", &game::ServerConfig::Servers, game::ArrayOf(game::ServerEntry::StaticClass()));
})
