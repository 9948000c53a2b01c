#pragma once
// Serialized fields of script classes. For every script class and transfer
// kind a flat list of field commands is built once from the runtime's
// reflection data and cached on the class's record (MonoScriptCache); a
// transfer of a scripting object walks that list. Nested classes and
// structs own the commands that follow theirs.
#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class MonoScriptCache;
class StreamReadTransfer;
class StreamWriteTransfer;
class SafeReadTransfer;
class TypeTreeTransfer;
class RemapTransfer;
struct CoreScriptingClasses;
struct ScriptFieldHandlerTable;
struct ScriptFieldContext;
struct ScriptFieldDescriptor;

enum ScriptTransferKind : uint8_t
{
    kScriptTransferStreamRead = 1,
    kScriptTransferStreamWrite = 3,
    kScriptTransferSafeRead = 5,
    kScriptTransferTypeTree = 6,
    kScriptTransferRemap = 7,
    kScriptTransferJSONWrite = 8,
    kScriptTransferJSONRead = 9,
};

// Kind, then option (1: only fields that can hold engine object references).
struct ScriptFieldCommandKey
{
    uint8_t kind = 0;
    uint8_t option = 0;
    friend bool operator==(ScriptFieldCommandKey a, ScriptFieldCommandKey b)
    {
        return a.kind == b.kind && a.option == b.option;
    }
};

typedef void (*ScriptFieldHandler)(const ScriptFieldDescriptor& command, ScriptFieldContext& context);

// What a handler gets of its command.
struct ScriptFieldDescriptor
{
    ScriptingFieldPtr field = nullptr;
    const char* name = nullptr;
    const char* className = nullptr;
    ScriptingClassPtr klass = nullptr; // declared type (arrays: the array class)
    int32_t typeCode = 0;
    int32_t offset = 0; // from the object start, header included
    uint32_t metaFlags = 0;
    ScriptingClassPtr valueClass = nullptr; // collections: the element class
    int32_t valueTypeCode = 0;
    const char* elementClassName = nullptr;
    ScriptFieldHandler arrayHandler = nullptr;
    int32_t nestedCount = 0;
    uint8_t isValueType = 0;
    ScriptingMethodPtr method = nullptr;
    uint8_t beforeSerialize = 0;
    uint8_t afterDeserialize = 0;
};

struct ScriptFieldCommand
{
    ScriptFieldHandler handler = nullptr;
    ScriptFieldDescriptor data;
};

struct ScriptFieldCommandList
{
    dynamic_array<ScriptFieldCommand> commands;
    bool depthWarned = false;
};

constexpr int kScriptFieldCommandCacheSlots = 9;

// The lists of one class, one per key.
struct ScriptFieldCommandCache
{
    int32_t count = 0;
    ScriptFieldCommandKey keys[kScriptFieldCommandCacheSlots];
    dynamic_array<ScriptFieldCommand> lists[kScriptFieldCommandCacheSlots];
};

// Where the loop over a list stands; a handler owning nested commands moves
// `next` past them.
struct ScriptFieldCursor
{
    const ScriptFieldCommand* next = nullptr;
    const ScriptFieldCommand* end = nullptr;
};

// {array, count}; count -1 when the field holds no collection.
struct ScriptCollectionPair
{
    ScriptingArrayPtr array = nullptr;
    int32_t count = -1;
};

struct ScriptFieldContext
{
    uint8_t isObject = 1;
    void* data = nullptr;
    ScriptingClassPtr klass = nullptr;
    int32_t displacement = -1;
    ScriptFieldCursor* cursor = nullptr;
    void* transfer = nullptr;
    ScriptCollectionPair* collection = nullptr;

    // The field's storage: in the object at its offset, or unboxed (the
    // offset counts a 16-byte header the value does not have).
    void* FieldAddress(const ScriptFieldDescriptor& command) const
    {
        char* base = static_cast<char*>(data);
        return isObject ? base + command.offset : base + command.offset + displacement - 16;
    }
    template<class T>
    T& Transfer() const
    {
        return *static_cast<T*>(transfer);
    }
};

// Build arguments of one class's commands.
struct ScriptFieldBuildArguments
{
    ScriptingClassPtr klass = nullptr;
    const CoreScriptingClasses* core = nullptr;
    int32_t depth = 0;
    ScriptFieldCommandKey key;
    const ScriptFieldHandlerTable* table = nullptr;
};

struct ScriptFieldInfo;

void BuildScriptFieldCommands(const ScriptFieldBuildArguments& arguments, ScriptFieldCommandList& out, bool isBase,
                              const ScriptFieldInfo* parent);
// "Namespace::Class.field" or "Class.field".
core::string DescribeScriptField(ScriptingFieldPtr field);

ScriptFieldCommandCache* CreateScriptFieldCommandCache(ScriptingClassPtr klass, bool& depthWarned);
void DestroyScriptFieldCommandCache(ScriptFieldCommandCache* cache);
// The list of the key (built with the cache on first use); null without a
// record or list.
const dynamic_array<ScriptFieldCommand>* GetScriptFieldCommands(MonoScriptCache* classInfo, ScriptFieldCommandKey key);

// Modules add lists to every cache made after they register.
typedef void (*ScriptFieldCacheBuilder)(ScriptingClassPtr klass, ScriptFieldCommandCache& cache, bool& depthWarned);
void AddCommandCacheBuilder(ScriptFieldCacheBuilder builder);
bool RemoveCommandCacheBuilder(ScriptFieldCacheBuilder builder);

void RunScriptFieldCommands(const ScriptFieldCommand* begin, const ScriptFieldCommand* end, ScriptFieldContext& context);

// Runs the class's list of the transfer's kind over a scripting object (after
// its owner's own fields). Without a class record a list is built for the
// call.
void TransferScriptObject(StreamReadTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* classInfo);
void TransferScriptObject(StreamWriteTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* classInfo);
void TransferScriptObject(TypeTreeTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* classInfo);
void TransferScriptObject(RemapTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* classInfo);
void TransferScriptObject(SafeReadTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                          MonoScriptCache* classInfo);
// Any kind by key (the JSON module's kinds go through here).
void TransferScriptObjectOfKind(void* transfer, ScriptFieldCommandKey key, ScriptingObjectPtr object,
                                ScriptingClassPtr klass, MonoScriptCache* classInfo);
