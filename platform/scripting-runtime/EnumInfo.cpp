#include "platform/scripting-runtime/EnumInfo.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace sys
{
namespace
{
struct EnumTable
{
    std::mutex mutex;
    std::map<const ScriptClass*, std::vector<int64_t>> values;
};
EnumTable& Table()
{
    static EnumTable* table = new EnumTable();
    return *table;
}
} // namespace

void RuntimeEnumSetValues(ScriptClass* enumClass, std::initializer_list<int64_t> values)
{
    std::vector<int64_t> sorted(values);
    std::sort(sorted.begin(), sorted.end());
    EnumTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.values[enumClass] = std::move(sorted);
}

bool RuntimeEnumIsDefined(Object* boxed)
{
    if (boxed == nullptr)
        return false;
    const ScriptClass* klass = boxed->GetClass();
    if ((klass->kind & kKindEnum) == 0)
        return false;
    int64_t value = 0;
    const void* data = Unbox(boxed);
    switch (klass->valueSize)
    {
    case 1: value = *static_cast<const int8_t*>(data); break;
    case 2: value = *static_cast<const int16_t*>(data); break;
    case 4: value = *static_cast<const int32_t*>(data); break;
    case 8: std::memcpy(&value, data, 8); break;
    default: return false;
    }
    EnumTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.values.find(klass);
    return found != table.values.end() && std::binary_search(found->second.begin(), found->second.end(), value);
}
} // namespace sys
