#include "serialize/ClassIdRemap.h"

#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Containers/hash_map.h"

namespace
{
core::hash_map<int32_t, int32_t>& RemapTable()
{
    static core::hash_map<int32_t, int32_t> table(kMemSerialization);
    return table;
}

void AddFormerIds(const TypeRecord& type, const TypeAttribute& attribute)
{
    const int32_t* ids = static_cast<const int32_t*>(attribute.data);
    int32_t count = 1;
    if (attribute.kind == TypeAttributeKind::FormerClassIds)
        count = *ids++;
    else if (attribute.kind != TypeAttributeKind::FormerClassId)
        return;
    // A later entry for the same former identifier replaces the earlier one.
    for (int32_t i = 0; i < count; ++i)
        RemapTable()[ids[i]] = type.classID;
}
}

void BuildClassIdRemap()
{
    const TypeRegistry* registry = TypeRegistry::Get();
    if (registry == nullptr)
        return;
    const RuntimeTypeArray& types = registry->GetRuntimeTypeArray();
    for (uint32_t i = 0; i < types.count; ++i)
    {
        const TypeRecord* type = types.types[i];
        if (type == nullptr || type->attributes == nullptr)
            continue;
        for (uint64_t a = 0; a < type->attributeCount; ++a)
            if (const TypeAttribute* attribute = static_cast<const TypeAttribute*>(type->attributes[a]))
                AddFormerIds(*type, *attribute);
    }
}

void ClearClassIdRemap()
{
    RemapTable().clear_dealloc();
}

int32_t RemapClassId(int32_t classID)
{
    if (classID < 0)
        return -1;
    auto it = RemapTable().find(classID);
    return it != RemapTable().end() ? it->second : classID;
}

bool IsClassIdRemapped(const TypeRecord* type)
{
    return type != nullptr && RemapClassId(type->classID) != type->classID;
}

const TypeRecord* FindClassForId(int32_t classID)
{
    if (classID == -1)
        return nullptr;
    TypeRegistry* registry = TypeRegistry::Get();
    if (registry == nullptr)
        return nullptr;
    if (const TypeRecord* type = registry->FindByClassId(classID))
        return type;
    return registry->GetUnregisteredPlaceholder(classID);
}
