#include "serialize/SerializedFieldRenames.h"

#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Utilities/LazyStatic.h"

namespace
{
LazyStatic<SerializedFieldRenames> s_GlobalRenames(kMemSerialization, "Serialization", "SerializedFieldRenames");
}

SerializedFieldRenames& GetSerializedFieldRenames()
{
    return s_GlobalRenames.Get();
}

void SerializedFieldRenames::Insert(const char* typeName, const char* formerName, const char* currentName)
{
    m_Renames[std::make_pair(typeName, currentName)].insert(formerName);
}

const SerializedFieldRenames::NameSet* SerializedFieldRenames::Lookup(const char* typeName, const char* currentName) const
{
    if (m_Renames.empty())
        return nullptr;
    auto found = m_Renames.find(std::make_pair(typeName, currentName));
    return found != m_Renames.end() ? &found->second : nullptr;
}

void SerializedFieldRenames::Add(const char* typeName, const char* formerName, const char* currentName)
{
    GetSerializedFieldRenames().Insert(typeName, formerName, currentName);
}

void SerializedFieldRenames::AddForDerivedClasses(const char* className, const char* formerName, const char* currentName)
{
    TypeRegistry* types = TypeRegistry::Get();
    const TypeRecord* base = types != nullptr ? types->FindByName(className) : nullptr;
    if (base == nullptr)
        return;
    dynamic_array<const TypeRecord*> derived(kMemTempAlloc);
    types->FindAllDerivedClasses(base, derived, true);
    for (const TypeRecord* type : derived)
    {
        if (type != base)
            Add(type->className, formerName, currentName);
    }
}

const SerializedFieldRenames::NameSet* SerializedFieldRenames::Find(const SerializedFieldRenames* registry,
                                                                    const char* typeName, const char* currentName)
{
    return registry != nullptr ? registry->Lookup(typeName, currentName) : nullptr;
}
