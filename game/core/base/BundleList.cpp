#include "game/core/base/BundleList.h"

#include <cstring>

#include "game/core/generic/JsonFile.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/StringFormatter.h"

namespace game
{
namespace
{
bool SameText(sys::String* a, sys::String* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->Length() == b->Length() &&
           std::memcmp(a->Chars(), b->Chars(), sizeof(char16_t) * static_cast<size_t>(a->Length())) == 0;
}

sys::ScriptType* ArrayOfType(sys::ScriptClass* element)
{
    return &sys::Array::ClassOf(element, 1)->byValue;
}
} // namespace

BrumeEngine::Hash128 BundleInfo::GetHash() const
{
    return BrumeEngine::Hash128::Parse(hash.Get());
}

sys::String* BundleInfo::FileName() const
{
    if (name == nullptr || name->Length() == 0)
        return sys::String::NewUTF8("");
    std::string text = BrumeEngine::ToUTF8(name.Get());
    text += kFileSuffix;
    return sys::String::NewUTF8(text.c_str());
}

bool BundleInfo::HasDependencies() const
{
    return DependencyCount() > 0;
}

int32_t BundleInfo::DependencyCount() const
{
    return dependencies != nullptr ? static_cast<int32_t>(dependencies->Length()) : 0;
}

sys::String* BundleInfo::DependencyAt(int32_t index) const
{
    if (index < 0 || index >= DependencyCount())
        return nullptr;
    return static_cast<sys::String*>(dependencies->GetRef(static_cast<uintptr_t>(index)));
}

sys::Ref<BundleList> BundleList::Parse(const char* json)
{
    return JsonFile::FromJson<BundleList>(json);
}

int32_t BundleList::Count() const
{
    return bundles != nullptr ? static_cast<int32_t>(bundles->Length()) : 0;
}

BundleInfo* BundleList::Get(int32_t index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return static_cast<BundleInfo*>(bundles->GetRef(static_cast<uintptr_t>(index)));
}

BundleInfo* BundleList::FindByName(sys::String* wanted) const
{
    for (int32_t i = 0; i < Count(); ++i)
    {
        BundleInfo* entry = Get(i);
        if (entry != nullptr && SameText(entry->name.Get(), wanted))
            return entry;
    }
    return nullptr;
}

BundleInfo* BundleList::FindByName(const char* wanted) const
{
    return FindByName(wanted != nullptr ? sys::String::NewUTF8(wanted) : nullptr);
}

BundleInfo* BundleList::FindByCrc(int32_t crc) const
{
    for (int32_t i = 0; i < Count(); ++i)
    {
        BundleInfo* entry = Get(i);
        if (entry != nullptr && entry->crc == crc)
            return entry;
    }
    return nullptr;
}

BundleInfo* BundleList::FindByHash(const BrumeEngine::Hash128& hash) const
{
    for (int32_t i = 0; i < Count(); ++i)
    {
        BundleInfo* entry = Get(i);
        if (entry != nullptr && entry->GetHash() == hash)
            return entry;
    }
    return nullptr;
}
} // namespace game

BRUME_SCRIPT_CLASS_IMPL(game::BundleInfo, "Game.dll", "", [](sys::ClassBuilder<game::BundleInfo>& c) {
    c.Flags(sys::kClassSerializable)
        .Field("url", &game::BundleInfo::url)
        .Field("name", &game::BundleInfo::name)
        .Field("size", &game::BundleInfo::number1)
        .Field("crc", &game::BundleInfo::crc)
        .Field("hash", &game::BundleInfo::hash)
        .Field("text1", &game::BundleInfo::text1)
        .Field("number2", &game::BundleInfo::number2)
        .Field("text2", &game::BundleInfo::text2)
        .Field("category", &game::BundleInfo::category)
        .Field("flag", &game::BundleInfo::flag)
        .Field("dependencies", &game::BundleInfo::dependencies,
               game::ArrayOfType(sys::String::StaticClass()));
})

BRUME_SCRIPT_CLASS_IMPL(game::BundleList, "Game.dll", "", [](sys::ClassBuilder<game::BundleList>& c) {
    c.Flags(sys::kClassSerializable)
        .Field("name", &game::BundleList::name)
        .Field("bundles", &game::BundleList::bundles, game::ArrayOfType(game::BundleInfo::StaticClass()));
})
