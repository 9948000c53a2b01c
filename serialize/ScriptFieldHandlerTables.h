#pragma once
// The handlers each transfer kind runs for the types a script field can
// hold, the registry of those tables by kind, and the services handlers
// share: collection access, nested values, array elements and the objects
// made for null fields.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "serialize/ScriptFieldCommands.h"

struct ScriptFieldHandlerEntry
{
    ScriptingClassPtr klass = nullptr;
    ScriptFieldHandler single = nullptr;
    ScriptFieldHandler array = nullptr;
    ScriptFieldHandler fixedBuffer = nullptr;
    uint32_t metaFlags = 0;
    uint32_t referencePass = 0;
};

struct ScriptFieldHandlerTable
{
    dynamic_array<ScriptFieldHandlerEntry> entries;
    ScriptFieldHandler invokeCallbackHandler = nullptr;
    ScriptFieldHandler collectionHandler = nullptr;
    ScriptFieldHandlerEntry nestedEntry;
    ScriptFieldHandlerEntry objectReferenceEntry;
};

// The handled types, in table order.
enum ScriptFieldHandledType
{
    kHandledInt32,
    kHandledBoolean,
    kHandledSingle,
    kHandledString,
    kHandledVector3,
    kHandledVector3Int,
    kHandledVector2,
    kHandledVector2Int,
    kHandledQuaternion,
    kHandledColor,
    kHandledBounds,
    kHandledBoundsInt,
    kHandledByte,
    kHandledInt16,
    kHandledInt64,
    kHandledChar,
    kHandledVector4,
    kHandledRect,
    kHandledRectInt,
    kHandledMatrix4x4,
    kHandledColor32,
    kHandledLayerMask,
    kHandledPropertyName,
    kHandledAnimationCurve,
    kHandledGradient,
    kHandledRectOffset,
    kHandledSByte,
    kHandledUInt16,
    kHandledUInt32,
    kHandledUInt64,
    kHandledDouble,
    kHandledTypeCount
};

// The C++ value of a handled number type (void for the others).
template<ScriptFieldHandledType Type>
struct ScriptFieldPrimitiveOf
{
    using type = void;
};
#define SCRIPT_FIELD_PRIMITIVE_OF(Type, T)                                                                             \
    template<>                                                                                                         \
    struct ScriptFieldPrimitiveOf<Type>                                                                                \
    {                                                                                                                  \
        using type = T;                                                                                                \
    };
SCRIPT_FIELD_PRIMITIVE_OF(kHandledInt32, int)
SCRIPT_FIELD_PRIMITIVE_OF(kHandledBoolean, unsigned char)
SCRIPT_FIELD_PRIMITIVE_OF(kHandledSingle, float)
SCRIPT_FIELD_PRIMITIVE_OF(kHandledByte, unsigned char)
SCRIPT_FIELD_PRIMITIVE_OF(kHandledInt16, short)
SCRIPT_FIELD_PRIMITIVE_OF(kHandledInt64, long long)
SCRIPT_FIELD_PRIMITIVE_OF(kHandledChar, unsigned short)
SCRIPT_FIELD_PRIMITIVE_OF(kHandledSByte, signed char)
SCRIPT_FIELD_PRIMITIVE_OF(kHandledUInt16, unsigned short)
SCRIPT_FIELD_PRIMITIVE_OF(kHandledUInt32, unsigned int)
SCRIPT_FIELD_PRIMITIVE_OF(kHandledUInt64, unsigned long long)
SCRIPT_FIELD_PRIMITIVE_OF(kHandledDouble, double)
#undef SCRIPT_FIELD_PRIMITIVE_OF

// The class of a handled type (null when its module is not loaded: such an
// entry never matches).
ScriptingClassPtr ScriptFieldHandledClass(ScriptFieldHandledType type);
uint32_t ScriptFieldHandledMetaFlags(ScriptFieldHandledType type);
bool ScriptFieldHandledHasFixedBuffer(ScriptFieldHandledType type);

// One kind's handlers per handled type.
struct ScriptFieldTypeHandlers
{
    ScriptFieldHandler single = nullptr;
    ScriptFieldHandler array = nullptr;
    ScriptFieldHandler fixedBuffer = nullptr;
};
// Fills the table's entries in the handled order (classes, meta flags and
// fixed-buffer presence from the list above).
void FillScriptFieldHandlerEntries(ScriptFieldHandlerTable& table, const ScriptFieldTypeHandlers* handlers);

void SetFieldHandlerTable(uint8_t kind, ScriptFieldHandlerTable* table);
// Null for a kind without a table (also outside the registry).
const ScriptFieldHandlerTable* GetFieldHandlerTable(uint8_t kind);
// Called once the script assemblies are loaded: kinds 1, 3, 6, 7 and 5.
void RegisterScriptFieldHandlerTables();
// Frees every table (engine shutdown, tests).
void CleanupScriptFieldHandlerTables();

// The entry for a field's class: enums as their underlying type, then the
// table's classes, then engine objects as references; null otherwise. A
// 64-bit enum is reported (`field` names it) and gets none.
const ScriptFieldHandlerEntry* FindFieldHandlerEntry(const ScriptFieldHandlerTable& table, ScriptingClassPtr klass,
                                                     ScriptingFieldPtr field);

// --- services for handlers

// The storage holding an array field (for a list: its item array).
struct ScriptCollectionAccessor
{
    int kind = 0; // 0 array, 1 generic list
    ScriptFieldContext owner;
    int32_t arrayOffset = 0;          // of the array field in its owner
    ScriptingObjectPtr list = nullptr; // kind 1
    bool listIsNew = false;
    ScriptingClassPtr elementClass = nullptr;
    const ScriptFieldDescriptor* command = nullptr;

    void Make(const ScriptFieldDescriptor& command, const ScriptFieldContext& context);
    ScriptCollectionPair Get() const;
    void Set(const ScriptCollectionPair& pair);
};

// The element class of an array or list field class (null otherwise).
ScriptingClassPtr ScriptCollectionElementClass(ScriptingClassPtr fieldClass);
bool IsScriptListClass(ScriptingClassPtr klass);

// The common collection step: the accessor, the pair, the command's array
// handler, and (storeBack) Set once the count is known.
void RunScriptCollectionHandler(const ScriptFieldDescriptor& command, ScriptFieldContext& context, bool storeBack,
                                bool emptyWhenMissing);

// Takes the N nested commands from the cursor: [first, end).
void TakeNestedCommands(const ScriptFieldDescriptor& command, ScriptFieldContext& context,
                        const ScriptFieldCommand*& first, const ScriptFieldCommand*& end);
// Context of a nested class or struct field (a null class field gets a new
// instance, stored when `store`).
ScriptFieldContext NestedValueContext(const ScriptFieldDescriptor& command, const ScriptFieldContext& context,
                                      bool store);
// Context of element i of the nested array in the context's pair (a null
// class element is replaced by a new instance; data null when none can be made).
ScriptFieldContext NestedArrayElementContext(const ScriptFieldDescriptor& command, const ScriptFieldContext& context,
                                             uintptr_t i);
// Runs the nested commands over every element of the context's pair (null
// class elements replaced by new instances).
void RunNestedArrayElements(const ScriptFieldDescriptor& command, ScriptFieldContext& context,
                            const ScriptFieldCommand* first, const ScriptFieldCommand* end);

// A new instance with its default constructor run (a throwing constructor is
// logged and the object used as allocated).
ScriptingObjectPtr NewScriptObjectConstructed(ScriptingClassPtr klass);
// Keeps the pair when it already has `count` elements, else a new array.
void ResizeManagedArray(ScriptCollectionPair& pair, ScriptingClassPtr elementClass, int32_t count);
// Stores an object into a reference slot (counted).
void StoreScriptReference(void* slot, ScriptingObjectPtr object);
inline ScriptingObjectPtr LoadScriptReference(const void* slot)
{
    return *static_cast<ScriptingObjectPtr const*>(slot);
}
// The object stored only when it is of the slot's class: another class is a
// type confusion and becomes null.
ScriptingObjectPtr ScriptReferenceOfClass(ScriptingObjectPtr object, ScriptingClassPtr klass);
// Calls a serialization callback on the value the context addresses.
void InvokeScriptFieldCallback(const ScriptFieldDescriptor& command, const ScriptFieldContext& context);

// The four insets (left, right, top, bottom) of a scripting RectOffset's
// native record, which its first field holds; zeros for a null object or
// record.
void CopyRectOffsetFromManaged(ScriptingObjectPtr object, int32_t insets[4]);
// Stores the insets in the RectOffset of the field at `slot`; a null field
// first gets a new one of `klass` (constructor run).
void CopyRectOffsetToManaged(const int32_t insets[4], void* slot, ScriptingClassPtr klass);
// The same for the first `count` elements of a managed RectOffset array, 4
// insets per element in `insets`.
void CopyRectOffsetsFromManagedArray(ScriptingArrayPtr array, int32_t count, int32_t* insets);
void CopyRectOffsetsToManagedArray(const int32_t* insets, int32_t count, ScriptingArrayPtr array,
                                   ScriptingClassPtr klass);

// Wrapper of an engine object by instance id, loading it or (with
// NoReferenceLoading) producing it without reading.
ScriptingObjectPtr ScriptingWrapperForInstanceId(int32_t instanceID, uint32_t options);
// Instance id of the engine object a scripting object wraps (0: none).
int32_t ScriptReferenceInstanceId(ScriptingObjectPtr object);
// "PPtr<$Class>" composed whole.
core::string ScriptReferenceTypeName(ScriptingClassPtr klass);
