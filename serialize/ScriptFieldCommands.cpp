#include "serialize/ScriptFieldCommands.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Threads/Thread.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "serialize/ScriptFieldHandlerTables.h"

// Working record of one field while a list is built.
struct ScriptFieldInfo
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr klass = nullptr;
    int32_t typeCode = 0;
    uint32_t attributes = 0;
    const char* name = "";
    ScriptFieldCommandKey key;
    uint32_t metaFlags = 0;
    int32_t depth = 0;
    const CoreScriptingClasses* core = nullptr;
    const ScriptFieldInfo* parent = nullptr;
    ScriptingClassPtr elementClass = nullptr;
    int32_t elementTypeCode = 0;
};

namespace
{
constexpr int32_t kMaxDepth = 8;
constexpr uint32_t kFieldAccessMask = 0x7;
constexpr uint32_t kFieldInitOnly = 0x20;
constexpr uint32_t kFixedBufferFlag = 0x8000000;

bool IsCorlibClassNamed(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr && std::strcmp(klass->name, name) == 0 && klass->image == sys::RuntimeGetCorlib();
}

bool IsDictionaryClass(ScriptingClassPtr klass)
{
    return IsCorlibClassNamed(klass, "Dictionary`2");
}

bool HasAttribute(const std::vector<sys::ScriptClass*>& attributes, ScriptingClassPtr attribute)
{
    return attribute != nullptr && std::find(attributes.begin(), attributes.end(), attribute) != attributes.end();
}

int32_t MonoScriptInstanceIdOfClass(ScriptingClassPtr klass)
{
    if (!Thread::IsMainThread())
        return 0;
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return 0;
    for (const PPtr<Object>& reference : manager->GetScripts())
    {
        Object* object = PPtr<Object>::Resolve(reference.GetInstanceID());
        if (object != nullptr && object->Is<MonoScript>() && static_cast<MonoScript*>(object)->GetClass() == klass)
            return object->GetInstanceID();
    }
    return 0;
}

void LogDepthWarning(const ScriptFieldInfo& info)
{
    core::string hierarchy;
    int32_t level = kMaxDepth;
    for (const ScriptFieldInfo* at = &info; at != nullptr; at = at->parent, --level)
    {
        char number[16];
        std::snprintf(number, sizeof(number), "%i: ", level);
        hierarchy += number;
        hierarchy += DescribeScriptField(at->field);
        hierarchy += "\n";
    }
    core::string described = DescribeScriptField(info.field);
    LogFormatted(LogMode::kWarning, MonoScriptInstanceIdOfClass(info.field->parent), 76,
                 "Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle in one or "
                 "more of your serialized classes.\n\nSerialization hierarchy:\n%s",
                 kMaxDepth - 1, described.c_str(), hierarchy.c_str());
}

bool IsSerializedScriptField(ScriptFieldCommandList& list, ScriptingClassPtr declaring, ScriptFieldInfo& info)
{
    info.metaFlags = 0;
    if (info.attributes & (sys::kFieldStatic | kFieldInitOnly | sys::kFieldNotSerialized))
        return false;
    if (IsDictionaryClass(info.klass))
        return false;
    if (info.typeCode == sys::kTypeClass)
    {
        ScriptingClassPtr multicast = GetCommonScriptingClasses().multicastDelegate;
        if (multicast == nullptr)
            multicast = sys::RuntimeCorlibClass("System", "MulticastDelegate");
        if (multicast != nullptr && info.klass->IsSubclassOf(multicast, true))
            return false;
        if (info.klass == declaring && !info.klass->IsSubclassOf(info.core->Object, false))
            return false;
    }
    if (info.depth >= kMaxDepth &&
        (info.typeCode == sys::kTypeClass || info.typeCode == sys::kTypeSZArray || IsScriptListClass(info.klass)))
    {
        if (!list.depthWarned)
        {
            LogDepthWarning(info);
            list.depthWarned = true;
        }
        return false;
    }
    if (std::strchr(info.name, '.') != nullptr)
        return false;
    if ((info.attributes & kFieldAccessMask) == sys::kFieldPublic)
        return true;
    if (HasAttribute(declaring->attributes, info.core->SerializePrivateVariables))
        return true;
    return HasAttribute(info.field->attributes, info.core->SerializeField);
}

bool PrepareScriptFieldInfo(ScriptFieldInfo& info, const ScriptFieldInfo* parent, ScriptingFieldPtr field,
                            ScriptingClassPtr declaring, const ScriptFieldBuildArguments& arguments,
                            ScriptFieldCommandList& list)
{
    info = ScriptFieldInfo();
    info.field = field;
    info.klass = field->type != nullptr ? field->type->klass : nullptr;
    if (info.klass == nullptr)
        return false;
    info.typeCode = field->type->kind;
    info.attributes = field->flags;
    info.name = field->name;
    info.key = arguments.key;
    info.depth = arguments.depth;
    info.core = arguments.core;
    info.parent = parent;
    return IsSerializedScriptField(list, declaring, info);
}

bool IsScriptAssemblyImage(ScriptingImagePtr image)
{
    if (image == nullptr || image == sys::RuntimeGetCorlib())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) >= 0;
}

bool IsSerializableScriptClass(ScriptingClassPtr klass)
{
    if (klass == nullptr || (klass->flags & sys::kClassSerializable) == 0)
        return false;
    if (klass->flags & (sys::kClassAbstract | sys::kClassInterface))
        return false;
    if (klass->kind & sys::kKindGenericParameter)
        return false;
    return IsScriptAssemblyImage(klass->image);
}

void DescriptorFromField(ScriptFieldDescriptor& data, const ScriptFieldInfo& info)
{
    data.field = info.field;
    data.name = info.name;
    data.className = info.klass->name;
    data.klass = info.klass;
    data.typeCode = info.typeCode;
    data.offset = info.field->offset;
    data.isValueType = info.klass->IsValueType() ? 1 : 0;
}

void Append(ScriptFieldCommandList& out, const ScriptFieldCommand& command)
{
    out.commands.push_back(command);
}

// Appends the nested list after its owner's command.
void AppendWithNested(ScriptFieldCommandList& out, ScriptFieldCommand& command, ScriptFieldCommandList& nested)
{
    command.data.nestedCount = static_cast<int32_t>(nested.commands.size());
    Append(out, command);
    for (const ScriptFieldCommand& child : nested.commands)
        Append(out, child);
    out.depthWarned = out.depthWarned || nested.depthWarned;
}

void BuildNested(const ScriptFieldBuildArguments& arguments, ScriptingClassPtr klass, int32_t depth,
                 const ScriptFieldInfo& parent, ScriptFieldCommandList& outer, ScriptFieldCommandList& nested)
{
    ScriptFieldBuildArguments nestedArguments = arguments;
    nestedArguments.klass = klass;
    nestedArguments.depth = depth;
    nested.depthWarned = outer.depthWarned;
    BuildScriptFieldCommands(nestedArguments, nested, false, &parent);
}

void AppendFieldCommand(const ScriptFieldBuildArguments& arguments, ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    const ScriptFieldHandlerTable& table = *arguments.table;
    const bool referencesOnly = arguments.key.option == 1;

    // Arrays and generic lists.
    if (info.typeCode == sys::kTypeSZArray || IsScriptListClass(info.klass))
    {
        ScriptingClassPtr element = ScriptCollectionElementClass(info.klass);
        if (element == nullptr)
            return;
        ScriptFieldInfo elementInfo = info;
        elementInfo.depth = info.depth + 1;
        elementInfo.elementClass = element;
        elementInfo.elementTypeCode = element->byValue.kind;
        ScriptFieldCommand command;
        command.handler = table.collectionHandler;
        DescriptorFromField(command.data, info);
        command.data.metaFlags = info.metaFlags;
        command.data.valueClass = element;
        command.data.valueTypeCode = element->byValue.kind;
        if (const ScriptFieldHandlerEntry* entry = FindFieldHandlerEntry(table, element, info.field);
            entry != nullptr && entry->array != nullptr)
        {
            command.data.metaFlags |= entry->metaFlags;
            if (referencesOnly && entry->referencePass == 0)
                return;
            command.data.arrayHandler = entry->array;
            Append(out, command);
            return;
        }
        if ((element->byValue.kind != sys::kTypeValueType && element->byValue.kind != sys::kTypeClass) ||
            !IsSerializableScriptClass(element))
            return;
        ScriptFieldCommandList nested;
        BuildNested(arguments, element, elementInfo.depth, elementInfo, out, nested);
        if (referencesOnly && nested.commands.empty())
        {
            out.depthWarned = out.depthWarned || nested.depthWarned;
            return;
        }
        command.data.arrayHandler = table.nestedEntry.array;
        command.data.elementClassName = element->name;
        AppendWithNested(out, command, nested);
        return;
    }

    // Fixed-size buffers inside a containing struct.
    ScriptingClassPtr fixedBuffer = GetCommonScriptingClasses().fixedBufferAttribute;
    if (info.typeCode == sys::kTypeValueType && info.parent != nullptr && fixedBuffer != nullptr &&
        HasAttribute(info.field->attributes, fixedBuffer))
    {
        ScriptingFieldPtr elementField = nullptr;
        for (ScriptingFieldPtr f : info.klass->fields)
            if (std::strcmp(f->name, "FixedElementField") == 0)
                elementField = f;
        if (elementField == nullptr || elementField->type == nullptr)
            return;
        for (const ScriptFieldHandlerEntry& entry : table.entries)
        {
            if (entry.klass == nullptr || entry.klass != elementField->type->klass)
                continue;
            if (entry.fixedBuffer == nullptr)
                return;
            ScriptFieldCommand command;
            command.handler = entry.fixedBuffer;
            DescriptorFromField(command.data, info);
            command.data.metaFlags = info.metaFlags | entry.metaFlags | kFixedBufferFlag;
            command.data.valueClass = entry.klass;
            command.data.valueTypeCode = entry.klass->byValue.kind;
            Append(out, command);
            return;
        }
        return;
    }

    if (const ScriptFieldHandlerEntry* entry = FindFieldHandlerEntry(table, info.klass, info.field);
        entry != nullptr && entry->single != nullptr)
    {
        info.metaFlags |= entry->metaFlags;
        if (referencesOnly && entry->referencePass == 0)
            return;
        ScriptFieldCommand command;
        command.handler = entry->single;
        DescriptorFromField(command.data, info);
        command.data.metaFlags = info.metaFlags;
        command.data.valueClass = info.klass;
        command.data.valueTypeCode = info.typeCode;
        Append(out, command);
        return;
    }

    // Nested serializable classes and structs (and the generic exposed
    // reference struct).
    const bool generic = (info.klass->kind & sys::kKindGenericInstance) != 0;
    if (generic)
    {
        if (std::strcmp(info.klass->name, "ExposedReference`1") != 0)
            return;
    }
    else if (info.typeCode != sys::kTypeValueType && info.typeCode != sys::kTypeClass)
        return;
    if (!IsSerializableScriptClass(info.klass))
        return;
    ScriptFieldCommandList nested;
    BuildNested(arguments, info.klass, info.depth + 1, info, out, nested);
    if (referencesOnly && nested.commands.empty())
    {
        out.depthWarned = out.depthWarned || nested.depthWarned;
        return;
    }
    ScriptFieldCommand command;
    command.handler = table.nestedEntry.single;
    DescriptorFromField(command.data, info);
    command.data.metaFlags = info.metaFlags;
    command.data.valueClass = info.klass;
    command.data.valueTypeCode = info.typeCode;
    AppendWithNested(out, command, nested);
}

void AppendSerializationCallbackCommand(const char* methodName, ScriptingClassPtr klass, ScriptFieldCommandList& out,
                                        const ScriptFieldHandlerTable& table, const CoreScriptingClasses& core,
                                        bool after)
{
    ScriptingClassPtr receiver = core.ISerializationCallbackReceiver;
    if (receiver == nullptr || !klass->IsSubclassOf(receiver, true) || table.invokeCallbackHandler == nullptr)
        return;
    ScriptingMethodPtr declared = receiver->FindMethod(methodName, 0);
    if (declared == nullptr)
        return;
    // The implementation is whatever the class's own method of that name is
    // (bases searched); an interface declaration is no implementation.
    ScriptingMethodPtr implementation = klass->FindMethod(methodName, 0);
    if (implementation == nullptr || implementation == declared || implementation->klass == receiver)
        return;
    ScriptFieldCommand command;
    command.handler = table.invokeCallbackHandler;
    command.data.method = implementation;
    command.data.afterDeserialize = after ? 1 : 0;
    command.data.beforeSerialize = after ? 0 : 1;
    Append(out, command);
}

bool StopsBaseChain(ScriptingClassPtr base, const CoreScriptingClasses& core)
{
    return base == nullptr || base == core.MonoBehaviour || base == core.ScriptableObject || base == core.Object ||
           base == sys::Object::StaticClass() || IsDictionaryClass(base);
}

// Cache builders, kept sorted by address.
std::mutex& BuilderLock()
{
    static std::mutex lock;
    return lock;
}
std::vector<ScriptFieldCacheBuilder>& Builders()
{
    static std::vector<ScriptFieldCacheBuilder> builders;
    return builders;
}

void FreeList(dynamic_array<ScriptFieldCommand>& list)
{
    list.clear();
    list.shrink_to_fit();
}
} // namespace

core::string DescribeScriptField(ScriptingFieldPtr field)
{
    core::string out;
    if (field == nullptr)
        return out;
    ScriptingClassPtr declaring = field->parent;
    if (declaring != nullptr && declaring->nameSpace != nullptr && declaring->nameSpace[0] != '\0')
    {
        out += declaring->nameSpace;
        out += "::";
    }
    if (declaring != nullptr)
        out += declaring->name;
    out += ".";
    out += field->name;
    return out;
}

void BuildScriptFieldCommands(const ScriptFieldBuildArguments& arguments, ScriptFieldCommandList& out, bool isBase,
                              const ScriptFieldInfo* parent)
{
    ScriptingClassPtr klass = arguments.klass;
    if (klass == nullptr || arguments.table == nullptr || arguments.core == nullptr)
        return;
    const CoreScriptingClasses& core = *arguments.core;
    if (!isBase)
        AppendSerializationCallbackCommand("OnBeforeSerialize", klass, out, *arguments.table, core, false);
    ScriptingClassPtr base = klass->parent;
    if (!StopsBaseChain(base, core) && base->image != sys::RuntimeGetCorlib())
    {
        ScriptFieldBuildArguments baseArguments = arguments;
        baseArguments.klass = base;
        BuildScriptFieldCommands(baseArguments, out, true, nullptr);
    }
    for (ScriptingFieldPtr field : klass->fields)
    {
        ScriptFieldInfo info;
        if (PrepareScriptFieldInfo(info, parent, field, klass, arguments, out))
            AppendFieldCommand(arguments, info, out);
    }
    if (!isBase)
        AppendSerializationCallbackCommand("OnAfterDeserialize", klass, out, *arguments.table, core, true);
}

ScriptFieldCommandCache* CreateScriptFieldCommandCache(ScriptingClassPtr klass, bool& depthWarned)
{
    ScriptFieldCommandCache* cache = new ScriptFieldCommandCache();
    static const ScriptFieldCommandKey kKeys[] = {{kScriptTransferStreamRead, 0},
                                                  {kScriptTransferStreamWrite, 0},
                                                  {kScriptTransferTypeTree, 0},
                                                  {kScriptTransferRemap, 1},
                                                  {kScriptTransferSafeRead, 0}};
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    for (ScriptFieldCommandKey key : kKeys)
    {
        const ScriptFieldHandlerTable* table = GetFieldHandlerTable(key.kind);
        if (table == nullptr || cache->count >= kScriptFieldCommandCacheSlots)
            continue;
        ScriptFieldCommandList list;
        list.commands.set_memory_label(kMemMono);
        list.depthWarned = depthWarned;
        ScriptFieldBuildArguments arguments;
        arguments.klass = klass;
        arguments.core = &core;
        arguments.key = key;
        arguments.table = table;
        BuildScriptFieldCommands(arguments, list, false, nullptr);
        depthWarned = depthWarned || list.depthWarned;
        cache->keys[cache->count] = key;
        cache->lists[cache->count] = std::move(list.commands);
        ++cache->count;
    }
    std::vector<ScriptFieldCacheBuilder> builders;
    {
        std::lock_guard<std::mutex> lock(BuilderLock());
        builders = Builders();
    }
    for (ScriptFieldCacheBuilder builder : builders)
        builder(klass, *cache, depthWarned);
    return cache;
}

void DestroyScriptFieldCommandCache(ScriptFieldCommandCache* cache)
{
    if (cache == nullptr)
        return;
    for (dynamic_array<ScriptFieldCommand>& list : cache->lists)
        FreeList(list);
    delete cache;
}

const dynamic_array<ScriptFieldCommand>* GetScriptFieldCommands(MonoScriptCache* classInfo, ScriptFieldCommandKey key)
{
    if (classInfo == nullptr)
        return nullptr;
    std::atomic<ScriptFieldCommandCache*>& slot = classInfo->GetFieldCommandCacheSlot();
    ScriptFieldCommandCache* cache = slot.load(std::memory_order_acquire);
    if (cache == nullptr)
    {
        bool depthWarned = false;
        ScriptFieldCommandCache* made = CreateScriptFieldCommandCache(classInfo->GetClass(), depthWarned);
        if (slot.compare_exchange_strong(cache, made, std::memory_order_acq_rel, std::memory_order_acquire))
            cache = made;
        else
            DestroyScriptFieldCommandCache(made);
    }
    for (int32_t i = 0; i < cache->count; ++i)
        if (cache->keys[i] == key)
            return &cache->lists[i];
    return nullptr;
}

void AddCommandCacheBuilder(ScriptFieldCacheBuilder builder)
{
    std::lock_guard<std::mutex> lock(BuilderLock());
    std::vector<ScriptFieldCacheBuilder>& builders = Builders();
    auto at = std::lower_bound(builders.begin(), builders.end(), builder, [](ScriptFieldCacheBuilder a, ScriptFieldCacheBuilder b) {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    });
    if (at == builders.end() || *at != builder)
        builders.insert(at, builder);
}

bool RemoveCommandCacheBuilder(ScriptFieldCacheBuilder builder)
{
    std::lock_guard<std::mutex> lock(BuilderLock());
    std::vector<ScriptFieldCacheBuilder>& builders = Builders();
    auto at = std::find(builders.begin(), builders.end(), builder);
    if (at == builders.end())
        return false;
    builders.erase(at);
    return true;
}

void RunScriptFieldCommands(const ScriptFieldCommand* begin, const ScriptFieldCommand* end, ScriptFieldContext& context)
{
    ScriptFieldCursor cursor;
    ScriptFieldCursor* saved = context.cursor;
    context.cursor = &cursor;
    for (const ScriptFieldCommand* command = begin; command < end; command = cursor.next)
    {
        cursor.next = command + 1;
        cursor.end = end;
        command->handler(command->data, context);
    }
    context.cursor = saved;
}

void TransferScriptObjectOfKind(void* transfer, ScriptFieldCommandKey key, ScriptingObjectPtr object,
                                ScriptingClassPtr klass, MonoScriptCache* classInfo)
{
    if (object == nullptr || klass == nullptr)
        return;
    const dynamic_array<ScriptFieldCommand>* list =
        classInfo != nullptr && classInfo->GetClass() == klass ? GetScriptFieldCommands(classInfo, key) : nullptr;
    ScriptFieldCommandList temporary;
    if (list == nullptr)
    {
        const ScriptFieldHandlerTable* table = GetFieldHandlerTable(key.kind);
        if (table == nullptr)
            return;
        ScriptFieldBuildArguments arguments;
        arguments.klass = klass;
        arguments.core = &GetCoreScriptingClasses();
        arguments.key = key;
        arguments.table = table;
        BuildScriptFieldCommands(arguments, temporary, false, nullptr);
        list = &temporary.commands;
    }
    ScriptFieldContext context;
    context.isObject = 1;
    context.data = object;
    context.klass = klass;
    context.displacement = -1;
    context.transfer = transfer;
    RunScriptFieldCommands(list->begin(), list->end(), context);
}

void TransferScriptObject(StreamReadTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* classInfo)
{
    TransferScriptObjectOfKind(&transfer, {kScriptTransferStreamRead, 0}, object, klass, classInfo);
}
void TransferScriptObject(StreamWriteTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* classInfo)
{
    TransferScriptObjectOfKind(&transfer, {kScriptTransferStreamWrite, 0}, object, klass, classInfo);
}
void TransferScriptObject(TypeTreeTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* classInfo)
{
    TransferScriptObjectOfKind(&transfer, {kScriptTransferTypeTree, 0}, object, klass, classInfo);
}
void TransferScriptObject(RemapTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* classInfo)
{
    TransferScriptObjectOfKind(&transfer, {kScriptTransferRemap, 1}, object, klass, classInfo);
}
void TransferScriptObject(SafeReadTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* classInfo)
{
    TransferScriptObjectOfKind(&transfer, {kScriptTransferSafeRead, 0}, object, klass, classInfo);
}
