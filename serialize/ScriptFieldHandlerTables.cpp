#include "serialize/ScriptFieldHandlerTables.h"

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "serialize/PersistentManager.h"
#include "serialize/TransferOptions.h"

// Fill functions of the kinds (each in its kind's source).
void FillStreamReadScriptFieldTable(ScriptFieldHandlerTable& table);
void FillStreamWriteScriptFieldTable(ScriptFieldHandlerTable& table);
void FillTypeTreeScriptFieldTable(ScriptFieldHandlerTable& table);
void FillRemapScriptFieldTable(ScriptFieldHandlerTable& table);
void FillSafeReadScriptFieldTable(ScriptFieldHandlerTable& table);

namespace
{
// Kinds are small numbers (at most 9); a fixed table keeps the registered
// tables reachable from static storage.
constexpr size_t kRegistrySize = 16;
ScriptFieldHandlerTable* g_Registry[kRegistrySize] = {};

constexpr uint32_t kBooleanFlags = 0x100;
constexpr uint32_t kCharFlags = 0x2000000;
} // namespace

ScriptingClassPtr ScriptFieldHandledClass(ScriptFieldHandledType type)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    switch (type)
    {
    case kHandledInt32: return sys::ValueClass<int32_t>::Get();
    case kHandledBoolean: return sys::ValueClass<bool>::Get();
    case kHandledSingle: return sys::ValueClass<float>::Get();
    case kHandledString: return sys::String::StaticClass();
    case kHandledVector3: return core.Vector3;
    case kHandledVector3Int: return core.Vector3Int;
    case kHandledVector2: return core.Vector2;
    case kHandledVector2Int: return core.Vector2Int;
    case kHandledQuaternion: return core.Quaternion;
    case kHandledColor: return core.Color;
    case kHandledBounds: return core.Bounds;
    case kHandledBoundsInt: return core.BoundsInt;
    case kHandledByte: return sys::ValueClass<uint8_t>::Get();
    case kHandledInt16: return sys::ValueClass<int16_t>::Get();
    case kHandledInt64: return sys::ValueClass<int64_t>::Get();
    case kHandledChar: return sys::ValueClass<char16_t>::Get();
    case kHandledVector4: return core.Vector4;
    case kHandledRect: return core.Rect;
    case kHandledRectInt: return core.RectInt;
    case kHandledMatrix4x4: return core.Matrix4x4;
    case kHandledColor32: return core.Color32;
    case kHandledLayerMask: return core.LayerMask;
    case kHandledPropertyName: return core.PropertyName;
    case kHandledAnimationCurve: return core.AnimationCurve;
    case kHandledGradient: return core.Gradient;
    case kHandledRectOffset: return core.RectOffset;
    case kHandledSByte: return sys::ValueClass<int8_t>::Get();
    case kHandledUInt16: return sys::ValueClass<uint16_t>::Get();
    case kHandledUInt32: return sys::ValueClass<uint32_t>::Get();
    case kHandledUInt64: return sys::ValueClass<uint64_t>::Get();
    case kHandledDouble: return sys::ValueClass<double>::Get();
    default: return nullptr;
    }
}

uint32_t ScriptFieldHandledMetaFlags(ScriptFieldHandledType type)
{
    return type == kHandledBoolean ? kBooleanFlags : type == kHandledChar ? kCharFlags : 0;
}

bool ScriptFieldHandledHasFixedBuffer(ScriptFieldHandledType type)
{
    switch (type)
    {
    case kHandledInt32:
    case kHandledBoolean:
    case kHandledSingle:
    case kHandledByte:
    case kHandledInt16:
    case kHandledInt64:
    case kHandledChar:
    case kHandledSByte:
    case kHandledUInt16:
    case kHandledUInt32:
    case kHandledUInt64:
    case kHandledDouble: return true;
    default: return false;
    }
}

void FillScriptFieldHandlerEntries(ScriptFieldHandlerTable& table, const ScriptFieldTypeHandlers* handlers)
{
    table.entries.set_memory_label(kMemSerialization);
    table.entries.clear();
    for (int i = 0; i < kHandledTypeCount; ++i)
    {
        const ScriptFieldHandledType type = static_cast<ScriptFieldHandledType>(i);
        ScriptFieldHandlerEntry entry;
        entry.klass = ScriptFieldHandledClass(type);
        entry.single = handlers[i].single;
        entry.array = handlers[i].array;
        entry.fixedBuffer = ScriptFieldHandledHasFixedBuffer(type) ? handlers[i].fixedBuffer : nullptr;
        entry.metaFlags = ScriptFieldHandledMetaFlags(type);
        entry.referencePass = 0;
        table.entries.push_back(entry);
    }
}

void SetFieldHandlerTable(uint8_t kind, ScriptFieldHandlerTable* table)
{
    if (kind >= kRegistrySize)
    {
        delete table;
        return;
    }
    delete g_Registry[kind];
    g_Registry[kind] = table;
}

const ScriptFieldHandlerTable* GetFieldHandlerTable(uint8_t kind)
{
    return kind < kRegistrySize ? g_Registry[kind] : nullptr;
}

void RegisterScriptFieldHandlerTables()
{
    struct Kind
    {
        uint8_t kind;
        void (*fill)(ScriptFieldHandlerTable&);
    };
    static const Kind kKinds[] = {{kScriptTransferStreamRead, &FillStreamReadScriptFieldTable},
                                  {kScriptTransferStreamWrite, &FillStreamWriteScriptFieldTable},
                                  {kScriptTransferTypeTree, &FillTypeTreeScriptFieldTable},
                                  {kScriptTransferRemap, &FillRemapScriptFieldTable},
                                  {kScriptTransferSafeRead, &FillSafeReadScriptFieldTable}};
    for (const Kind& kind : kKinds)
    {
        ScriptFieldHandlerTable* table = new ScriptFieldHandlerTable();
        kind.fill(*table);
        SetFieldHandlerTable(kind.kind, table);
    }
}

void CleanupScriptFieldHandlerTables()
{
    for (ScriptFieldHandlerTable*& table : g_Registry)
    {
        delete table;
        table = nullptr;
    }
}

const ScriptFieldHandlerEntry* FindFieldHandlerEntry(const ScriptFieldHandlerTable& table, ScriptingClassPtr klass,
                                                     ScriptingFieldPtr field)
{
    if (klass == nullptr)
        return nullptr;
    if (klass->kind & sys::kKindEnum)
    {
        ScriptingClassPtr underlying = klass->elementClass;
        const int32_t code = underlying != nullptr ? underlying->byValue.kind : 0;
        if (code == sys::kTypeI8 || code == sys::kTypeU8)
        {
            LogFormatted(LogMode::kError, 0, 115, "Unsupported enum type '%s' used for field '%s' in class '%s'",
                         klass->name, field != nullptr ? field->name : "",
                         field != nullptr && field->parent != nullptr ? field->parent->name : "");
            return nullptr;
        }
        klass = underlying;
        if (klass == nullptr)
            return nullptr;
    }
    for (const ScriptFieldHandlerEntry& entry : table.entries)
        if (entry.klass == klass)
            return &entry;
    ScriptingClassPtr engineObject = GetCoreScriptingClasses().Object;
    if (klass->byValue.kind == sys::kTypeClass && engineObject != nullptr && klass->IsSubclassOf(engineObject, false))
        return &table.objectReferenceEntry;
    return nullptr;
}

// --- collections ------------------------------------------------------------------------------

bool IsScriptListClass(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->elementClass != nullptr && std::strcmp(klass->name, "List`1") == 0 &&
           klass->image == sys::RuntimeGetCorlib();
}

ScriptingClassPtr ScriptCollectionElementClass(ScriptingClassPtr fieldClass)
{
    if (fieldClass == nullptr)
        return nullptr;
    if ((fieldClass->kind & sys::kKindArray) && fieldClass->rank == 1)
        return fieldClass->elementClass;
    if (IsScriptListClass(fieldClass))
        return fieldClass->elementClass;
    return nullptr;
}

namespace
{
constexpr int32_t kListItemsOffset = 16;
constexpr int32_t kListSizeOffset = 24;
} // namespace

void ScriptCollectionAccessor::Make(const ScriptFieldDescriptor& fieldCommand, const ScriptFieldContext& context)
{
    command = &fieldCommand;
    owner = context;
    elementClass = ScriptCollectionElementClass(fieldCommand.klass);
    kind = IsScriptListClass(fieldCommand.klass) ? 1 : 0;
    if (kind == 1 && context.data != nullptr)
    {
        list = LoadScriptReference(context.FieldAddress(fieldCommand));
        if (list == nullptr)
        {
            list = NewScriptObjectConstructed(fieldCommand.klass);
            listIsNew = list != nullptr;
        }
    }
}

ScriptCollectionPair ScriptCollectionAccessor::Get() const
{
    ScriptCollectionPair pair;
    if (owner.data == nullptr)
        return pair;
    if (kind == 1)
    {
        if (list == nullptr)
            return pair;
        pair.array = static_cast<ScriptingArrayPtr>(LoadScriptReference(reinterpret_cast<char*>(list) + kListItemsOffset));
        if (pair.array == nullptr)
            return pair;
        int32_t size = 0;
        std::memcpy(&size, reinterpret_cast<char*>(list) + kListSizeOffset, sizeof(size));
        const uintptr_t length = pair.array->Length();
        pair.count = size < 0 ? 0 : uintptr_t(size) > length ? int32_t(length) : size;
        return pair;
    }
    pair.array = static_cast<ScriptingArrayPtr>(LoadScriptReference(owner.FieldAddress(*command)));
    if (pair.array != nullptr)
        pair.count = static_cast<int32_t>(pair.array->Length());
    return pair;
}

void ScriptCollectionAccessor::Set(const ScriptCollectionPair& pair)
{
    if (owner.data == nullptr)
        return;
    if (kind == 1)
    {
        if (list == nullptr)
            return;
        StoreScriptReference(reinterpret_cast<char*>(list) + kListItemsOffset, pair.array);
        std::memcpy(reinterpret_cast<char*>(list) + kListSizeOffset, &pair.count, sizeof(pair.count));
        StoreScriptReference(owner.FieldAddress(*command), list);
        return;
    }
    StoreScriptReference(owner.FieldAddress(*command), pair.array);
}

void RunScriptCollectionHandler(const ScriptFieldDescriptor& command, ScriptFieldContext& context, bool storeBack,
                                bool emptyWhenMissing)
{
    ScriptCollectionAccessor accessor;
    accessor.Make(command, context);
    // A new list lives only on this call until it is stored.
    sys::Ref<sys::Object> keepList(accessor.listIsNew ? accessor.list : nullptr);
    ScriptCollectionPair pair = accessor.Get();
    sys::Ref<sys::Object> keepArray;
    if (pair.count < 0 && emptyWhenMissing && accessor.elementClass != nullptr)
    {
        pair.array = sys::Array::New(accessor.elementClass, 0);
        pair.count = 0;
        keepArray = pair.array;
    }
    ScriptFieldContext inner = context;
    inner.collection = &pair;
    if (command.arrayHandler != nullptr)
        command.arrayHandler(command, inner);
    if (storeBack && pair.count >= 0)
        accessor.Set(pair);
}

// --- nested values ----------------------------------------------------------------------------

void TakeNestedCommands(const ScriptFieldDescriptor& command, ScriptFieldContext& context,
                        const ScriptFieldCommand*& first, const ScriptFieldCommand*& end)
{
    first = context.cursor->next;
    end = first + command.nestedCount;
    if (end > context.cursor->end)
        end = context.cursor->end;
    context.cursor->next = end;
}

ScriptFieldContext NestedValueContext(const ScriptFieldDescriptor& command, const ScriptFieldContext& context,
                                      bool store)
{
    ScriptFieldContext nested = context;
    nested.collection = nullptr;
    nested.klass = command.klass;
    if (command.isValueType)
    {
        if (context.data != nullptr)
        {
            nested.isObject = 0;
            nested.displacement = command.offset + (context.isObject ? 0 : context.displacement - 16);
            return nested;
        }
        nested.isObject = 1;
        nested.data = sys::RuntimeNewObject(command.klass);
        nested.displacement = -1;
        return nested;
    }
    nested.isObject = 1;
    nested.displacement = -1;
    if (context.data == nullptr)
    {
        nested.data = nullptr;
        return nested;
    }
    void* slot = context.FieldAddress(command);
    ScriptingObjectPtr object = ScriptReferenceOfClass(LoadScriptReference(slot), command.klass);
    if (object == nullptr)
    {
        object = NewScriptObjectConstructed(command.klass);
        if (store)
            StoreScriptReference(slot, object);
    }
    nested.data = object;
    return nested;
}

ScriptFieldContext NestedArrayElementContext(const ScriptFieldDescriptor& command, const ScriptFieldContext& context,
                                             uintptr_t i)
{
    ScriptCollectionPair& pair = *context.collection;
    ScriptingClassPtr klass = command.valueClass;
    ScriptFieldContext element = context;
    element.collection = nullptr;
    element.klass = klass;
    if (klass->IsValueType())
    {
        element.isObject = 0;
        element.data = pair.array;
        element.displacement = static_cast<int32_t>(32 + i * uintptr_t(pair.array->ElementSize()));
        return element;
    }
    ScriptingObjectPtr object = ScriptReferenceOfClass(pair.array->GetRef(i), klass);
    if (object == nullptr)
    {
        object = NewScriptObjectConstructed(klass);
        pair.array->SetRef(i, object);
    }
    element.isObject = 1;
    element.data = object;
    element.displacement = -1;
    return element;
}

void RunNestedArrayElements(const ScriptFieldDescriptor& command, ScriptFieldContext& context,
                            const ScriptFieldCommand* first, const ScriptFieldCommand* end)
{
    ScriptCollectionPair& pair = *context.collection;
    if (pair.array == nullptr || pair.count <= 0)
        return;
    const uintptr_t count = std::min<uintptr_t>(uintptr_t(pair.count), pair.array->Length());
    for (uintptr_t i = 0; i < count; ++i)
    {
        ScriptFieldContext element = NestedArrayElementContext(command, context, i);
        RunScriptFieldCommands(first, end, element);
    }
}

// --- objects and references -------------------------------------------------------------------

namespace
{
int32_t* RectOffsetRecord(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return nullptr;
    intptr_t record = 0;
    std::memcpy(&record, reinterpret_cast<const char*>(object) + sizeof(sys::Object), sizeof(record));
    return reinterpret_cast<int32_t*>(record);
}
} // namespace

void CopyRectOffsetFromManaged(ScriptingObjectPtr object, int32_t insets[4])
{
    const int32_t* record = RectOffsetRecord(object);
    for (int i = 0; i < 4; ++i)
        insets[i] = record != nullptr ? record[i] : 0;
}

void CopyRectOffsetToManaged(const int32_t insets[4], void* slot, ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = ScriptReferenceOfClass(LoadScriptReference(slot), klass);
    if (object == nullptr)
    {
        object = NewScriptObjectConstructed(klass);
        if (object == nullptr)
            return;
        StoreScriptReference(slot, object);
    }
    if (int32_t* record = RectOffsetRecord(object))
        std::memcpy(record, insets, 4 * sizeof(int32_t));
}

void CopyRectOffsetsFromManagedArray(ScriptingArrayPtr array, int32_t count, int32_t* insets)
{
    for (int32_t i = 0; i < count; ++i)
        CopyRectOffsetFromManaged(array->GetRef(uintptr_t(i)), insets + size_t(i) * 4);
}

void CopyRectOffsetsToManagedArray(const int32_t* insets, int32_t count, ScriptingArrayPtr array,
                                   ScriptingClassPtr klass)
{
    for (int32_t i = 0; i < count; ++i)
        CopyRectOffsetToManaged(insets + size_t(i) * 4, array->ElementAddress(uintptr_t(i)), klass);
}

ScriptingObjectPtr NewScriptObjectConstructed(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr object = sys::RuntimeNewObject(klass, &exception);
    if (exception != nullptr)
        ScriptingLogException(exception, 0, nullptr, true);
    if (object != nullptr)
    {
        exception = nullptr;
        sys::RuntimeRunDefaultConstructor(object, &exception);
        if (exception != nullptr)
            ScriptingLogException(exception, 0, nullptr, true);
    }
    return object;
}

void ResizeManagedArray(ScriptCollectionPair& pair, ScriptingClassPtr elementClass, int32_t count)
{
    if (pair.array != nullptr && pair.count == count && pair.array->Length() == uintptr_t(count))
        return;
    pair.array = sys::Array::New(elementClass, uintptr_t(count < 0 ? 0 : count));
    pair.count = pair.array != nullptr ? count : -1;
}

void StoreScriptReference(void* slot, ScriptingObjectPtr object)
{
    *static_cast<sys::Ref<sys::Object>*>(slot) = object;
}

ScriptingObjectPtr ScriptReferenceOfClass(ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    if (object == nullptr || klass == nullptr)
        return object;
    return object->IsInstanceOf(klass) ? object : nullptr;
}

void InvokeScriptFieldCallback(const ScriptFieldDescriptor& command, const ScriptFieldContext& context)
{
    if (command.method == nullptr || context.data == nullptr)
        return;
    void* receiver = context.isObject ? context.data
                                      : static_cast<char*>(context.data) + context.displacement;
    ScriptingExceptionPtr exception = nullptr;
    sys::RuntimeInvoke(command.method, receiver, nullptr, &exception);
    if (exception != nullptr)
        ScriptingLogException(exception, 0, nullptr, true);
}

ScriptingObjectPtr ScriptingWrapperForInstanceId(int32_t instanceID, uint32_t options)
{
    if (instanceID == 0)
        return nullptr;
    if ((options & TransferOptions::NoReferenceLoading) == 0)
        return ScriptingWrapperForInstanceID(instanceID);
    Object* found = nullptr;
    if (ObjectRegistry* registry = ObjectRegistry::Get())
    {
        Mutex::AutoLock lock(registry->GetLock());
        found = registry->Find(instanceID);
    }
    if (found == nullptr)
        if (PersistentManager* manager = GetPersistentManager())
            found = manager->ProduceReferencedObject(instanceID, 0);
    return ScriptingWrapperForObject(found);
}

int32_t ScriptReferenceInstanceId(ScriptingObjectPtr object)
{
    return object != nullptr ? ScriptingObjectGetInstanceID(object) : 0;
}

core::string ScriptReferenceTypeName(ScriptingClassPtr klass)
{
    core::string name("PPtr<$");
    if (klass != nullptr)
        name += klass->name;
    name += ">";
    return name;
}
