// The stored-layout kind of script fields: each field is looked up by name
// in the stored tree, read when present (converted where a converter is
// registered for the stored type), and left as it is when absent. Counts
// come from SafeReadTransfer::BeginArray, which refuses any that cannot fit
// in what remains of the object; references of another class than the
// field's are stored as null.
#include <cstring>
#include <utility>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "serialize/SafeReadTransfer.h"
#include "serialize/ScriptFieldShapes.h"
#include "serialize/TransferOptions.h"

namespace
{
SafeReadTransfer& Safe(ScriptFieldContext& context)
{
    return context.Transfer<SafeReadTransfer>();
}

void SwapWord(uint32_t& value)
{
    value = __builtin_bswap32(value);
}

// Reads a value of an engine value type by its children's names; false when
// the field is absent.
bool ReadValue(SafeReadTransfer& transfer, const char* name, const ScriptValueShape& shape, char* address)
{
    SafeReadConverter converter = nullptr;
    if (transfer.BeginField(name, shape.typeName, &converter, SafeReadTransfer::kIgnoreTypeName) ==
        SafeReadTransfer::kFieldAbsent)
        return false;
    transfer.SetVersion(shape.version);
    const bool isColor32 = std::strcmp(shape.typeName, "ColorRGBA") == 0 && shape.version == 2;
    const bool isBitField = std::strcmp(shape.typeName, "BitField") == 0;
    for (int32_t i = 0; i < shape.childCount; ++i)
    {
        const ScriptValueChild& child = shape.children[i];
        if (child.shape != nullptr)
        {
            ReadValue(transfer, child.name, *child.shape, address + child.offset);
            continue;
        }
        SafeReadConverter childConverter = nullptr;
        const int match = transfer.BeginField(child.name, child.typeName, &childConverter, 0);
        if (match == SafeReadTransfer::kFieldAbsent)
            continue;
        if (match == SafeReadTransfer::kFieldConverted)
        {
            if (childConverter != nullptr)
                childConverter(address + child.offset, transfer);
        }
        else
        {
            transfer.ReadBasicValue(address + child.offset, size_t(child.size));
            // The packed colour's bytes are r, g, b, a in stored order.
            if (isColor32 && transfer.HasOption(TransferOptions::SwapEndianness))
                SwapWord(*reinterpret_cast<uint32_t*>(address + child.offset));
        }
        transfer.EndField();
    }
    // Version 1 masks kept bit 5 for the whole upper half.
    if (isBitField && transfer.IsStoredVersion(1))
    {
        uint32_t bits = 0;
        std::memcpy(&bits, address, 4);
        if (bits & 0x20)
            bits |= 0xFFFF0000u;
        std::memcpy(address, &bits, 4);
    }
    transfer.EndField();
    return true;
}

template<ScriptFieldHandledType Type>
void ReadSingle(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    SafeReadTransfer& transfer = Safe(context);
    char* address = static_cast<char*>(context.FieldAddress(command));
    if constexpr (Type == kHandledString)
    {
        core::string text(kMemTempAlloc);
        transfer.Transfer(text, command.name);
        if (transfer.DidReadLastField())
            StoreScriptReference(address, ScriptingStringFromUTF8(text.c_str(), std::strlen(text.c_str())));
    }
    else if constexpr (!std::is_void_v<typename ScriptFieldPrimitiveOf<Type>::type>)
    {
        using T = typename ScriptFieldPrimitiveOf<Type>::type;
        transfer.TransferWithTypeString(*reinterpret_cast<T*>(address), command.name,
                                        ScriptFieldPrimitiveShape(Type).typeName);
    }
    else if (const ScriptValueShape* shape = ScriptFieldValueShape(Type))
        ReadValue(transfer, command.name, *shape, address);
    else if (const ScriptValueShape* held = ScriptFieldReferenceValueShape(Type))
    {
        // Into zeros: insets the stored data lacks become 0.
        int32_t insets[4] = {};
        if (ReadValue(transfer, command.name, *held, reinterpret_cast<char*>(insets)))
            CopyRectOffsetToManaged(insets, address, command.klass);
    }
}

// Reads the stored "vector" of `command` into elements of `stride` bytes;
// false when absent.
template<ScriptFieldHandledType Type>
bool ReadElements(SafeReadTransfer& transfer, const ScriptFieldDescriptor& command, dynamic_array<uint8_t>& bytes,
                  int32_t& count, uint32_t stride)
{
    using T = typename ScriptFieldPrimitiveOf<Type>::type;
    if constexpr (!std::is_void_v<T>)
    {
        dynamic_array<T> values(kMemTempAlloc);
        transfer.TransferWithTypeString(values, command.name, "vector");
        if (!transfer.DidReadLastField())
            return false;
        count = static_cast<int32_t>(values.size());
        bytes.resize(values.size() * stride);
        for (size_t i = 0; i < values.size(); ++i)
            std::memcpy(bytes.data() + i * stride, &values[i], std::min<size_t>(sizeof(T), stride));
        return true;
    }
    else
    {
        const ScriptValueShape* shape = ScriptFieldValueShape(Type);
        if (shape == nullptr)
            shape = ScriptFieldReferenceValueShape(Type);
        if (shape == nullptr)
            return false;
        SafeReadConverter converter = nullptr;
        if (transfer.BeginField(command.name, "vector", &converter, SafeReadTransfer::kIgnoreTypeName) ==
            SafeReadTransfer::kFieldAbsent)
            return false;
        count = 0;
        if (transfer.BeginArray("Array", "Array", count))
        {
            bytes.resize(size_t(count) * stride);
            std::memset(bytes.data(), 0, bytes.size());
            for (int32_t i = 0; i < count; ++i)
                ReadValue(transfer, "data", *shape, reinterpret_cast<char*>(bytes.data()) + size_t(i) * stride);
            transfer.EndArray();
        }
        transfer.EndField();
        return true;
    }
}

template<ScriptFieldHandledType Type>
void ReadArray(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    SafeReadTransfer& transfer = Safe(context);
    ScriptCollectionPair& pair = *context.collection;
    if constexpr (Type == kHandledString)
    {
        dynamic_array<core::string> texts(kMemTempAlloc);
        transfer.TransferWithTypeString(texts, command.name, "vector");
        if (!transfer.DidReadLastField())
            return;
        ResizeManagedArray(pair, command.valueClass, static_cast<int32_t>(texts.size()));
        for (size_t i = 0; i < texts.size() && pair.array != nullptr; ++i)
            pair.array->SetRef(i, ScriptingStringFromUTF8(texts[i].c_str(), std::strlen(texts[i].c_str())));
    }
    else if constexpr (Type == kHandledRectOffset)
    {
        // Into zeros: insets an element lacks become 0.
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        int32_t count = 0;
        if (!ReadElements<Type>(transfer, command, bytes, count, 4 * sizeof(int32_t)))
            return;
        ResizeManagedArray(pair, command.valueClass, count);
        if (pair.array != nullptr)
            CopyRectOffsetsToManagedArray(reinterpret_cast<const int32_t*>(bytes.data()), count, pair.array,
                                          command.valueClass);
    }
    else
    {
        const uint32_t stride = static_cast<uint32_t>(command.valueClass->valueSize);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        int32_t count = 0;
        if (!ReadElements<Type>(transfer, command, bytes, count, stride))
            return;
        ResizeManagedArray(pair, command.valueClass, count);
        if (pair.array != nullptr && count > 0 && uint32_t(pair.array->ElementSize()) == stride)
            std::memcpy(pair.array->Data(), bytes.data(), size_t(count) * stride);
    }
}

template<ScriptFieldHandledType Type>
void ReadFixedBuffer(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    const uint32_t size = uint32_t(ScriptFieldPrimitiveShape(Type).size);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    int32_t count = 0;
    if (size == 0 || !ReadElements<Type>(Safe(context), command, bytes, count, size))
        return;
    const int32_t capacity = command.klass != nullptr ? command.klass->valueSize / int32_t(size) : 0;
    const int32_t kept = count < capacity ? count : capacity;
    if (kept > 0)
        std::memcpy(context.FieldAddress(command), bytes.data(), size_t(kept) * size);
}

// --- references

// The instance id of a stored reference (begun by the caller); 0 when absent.
int32_t ReadReferenceChildren(SafeReadTransfer& transfer)
{
    int fileID = 0;
    long long pathID = 0;
    transfer.TransferWithTypeString(fileID, "m_FileID", "int");
    transfer.TransferWithTypeString(pathID, "m_PathID", "SInt64");
    if (!transfer.HasOption(TransferOptions::PersistentReferences))
        return fileID;
    return fileID == 0 && pathID == 0 ? 0 : InstanceIdFromPersistentId(fileID, pathID);
}

bool ReadReference(SafeReadTransfer& transfer, const char* name, int32_t& instanceID)
{
    SafeReadConverter converter = nullptr;
    if (transfer.BeginField(name, "PPtr<$>", &converter, SafeReadTransfer::kIgnoreTypeName) ==
        SafeReadTransfer::kFieldAbsent)
        return false;
    instanceID = ReadReferenceChildren(transfer);
    transfer.EndField();
    return true;
}

void ReadObjectReference(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    SafeReadTransfer& transfer = Safe(context);
    int32_t instanceID = 0;
    if (!ReadReference(transfer, command.name, instanceID))
        return;
    StoreScriptReference(context.FieldAddress(command),
                         ScriptReferenceOfClass(ScriptingWrapperForInstanceId(instanceID, transfer.GetOptions()),
                                                command.klass));
}

void ReadObjectReferenceArray(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    SafeReadTransfer& transfer = Safe(context);
    ScriptCollectionPair& pair = *context.collection;
    SafeReadConverter converter = nullptr;
    if (transfer.BeginField(command.name, "vector", &converter, SafeReadTransfer::kIgnoreTypeName) ==
        SafeReadTransfer::kFieldAbsent)
        return;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    int32_t count = 0;
    if (transfer.BeginArray("Array", "Array", count))
    {
        ids.resize(size_t(count), 0);
        for (int32_t i = 0; i < count; ++i)
            ReadReference(transfer, "data", ids[i]);
        transfer.EndArray();
    }
    transfer.EndField();
    ResizeManagedArray(pair, command.valueClass, static_cast<int32_t>(ids.size()));
    for (size_t i = 0; i < ids.size() && pair.array != nullptr; ++i)
        pair.array->SetRef(i, ScriptReferenceOfClass(ScriptingWrapperForInstanceId(ids[i], transfer.GetOptions()),
                                                     command.valueClass));
}

// --- structure

void ReadNested(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    const ScriptFieldCommand* first = nullptr;
    const ScriptFieldCommand* end = nullptr;
    TakeNestedCommands(command, context, first, end);
    ScriptFieldContext nested = NestedValueContext(command, context, true);
    SafeReadTransfer& transfer = Safe(context);
    SafeReadConverter converter = nullptr;
    if (transfer.BeginField(command.name, command.klass->name, &converter, SafeReadTransfer::kIgnoreTypeName) ==
        SafeReadTransfer::kFieldAbsent)
        return;
    if (nested.data != nullptr)
        RunScriptFieldCommands(first, end, nested);
    transfer.EndField();
}

void ReadNestedArray(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    const ScriptFieldCommand* first = nullptr;
    const ScriptFieldCommand* end = nullptr;
    TakeNestedCommands(command, context, first, end);
    SafeReadTransfer& transfer = Safe(context);
    ScriptCollectionPair& pair = *context.collection;
    const char* elementName = command.elementClassName != nullptr ? command.elementClassName : "Generic Mono";
    SafeReadConverter converter = nullptr;
    if (transfer.BeginField(command.name, elementName, &converter, SafeReadTransfer::kIgnoreTypeName) ==
        SafeReadTransfer::kFieldAbsent)
        return;
    int32_t count = 0;
    if (transfer.BeginArray("Array", "Array", count))
    {
        ResizeManagedArray(pair, command.valueClass, count);
        if (pair.array != nullptr && count > 0)
        {
            const int match = transfer.BeginField("data", elementName, nullptr, SafeReadTransfer::kIgnoreTypeName);
            if (match == SafeReadTransfer::kFieldFastPath)
            {
                // Elements of one fixed size: each one's position by
                // multiplication, its fields by the plan of the first.
                transfer.ReadFixedSizeElements(count, [&](int32_t i) {
                    ScriptFieldContext element = NestedArrayElementContext(command, context, uintptr_t(i));
                    if (element.data != nullptr)
                        RunScriptFieldCommands(first, end, element);
                });
                transfer.EndField();
            }
            else
            {
                if (match != SafeReadTransfer::kFieldAbsent)
                    transfer.EndField();
                transfer.CurrentArrayFrame().elementIndex = 0;
                for (int32_t i = 0; i < count; ++i)
                {
                    ScriptFieldContext element = NestedArrayElementContext(command, context, uintptr_t(i));
                    if (transfer.BeginField("data", elementName, nullptr, SafeReadTransfer::kIgnoreTypeName) ==
                        SafeReadTransfer::kFieldAbsent)
                        continue;
                    if (element.data != nullptr)
                        RunScriptFieldCommands(first, end, element);
                    transfer.EndField();
                }
            }
        }
        transfer.EndArray();
    }
    transfer.EndField();
}

void ReadCollection(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    RunScriptCollectionHandler(command, context, true, false);
}

void ReadCallback(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    if (command.beforeSerialize || Safe(context).HasOption(TransferOptions::NoScriptCallbacks))
        return;
    InvokeScriptFieldCallback(command, context);
}

template<int... I>
void FillTable(ScriptFieldHandlerTable& table, std::integer_sequence<int, I...>)
{
    ScriptFieldTypeHandlers handlers[kHandledTypeCount] = {
        ScriptFieldTypeHandlers{&ReadSingle<ScriptFieldHandledType(I)>, &ReadArray<ScriptFieldHandledType(I)>,
                                &ReadFixedBuffer<ScriptFieldHandledType(I)>}...};
    // Curves and gradients need their scripting wrappers, which this build
    // lacks; rect offsets are objects, never fixed buffers.
    for (ScriptFieldHandledType type : {kHandledAnimationCurve, kHandledGradient})
        handlers[type] = {};
    handlers[kHandledRectOffset].fixedBuffer = nullptr;
    FillScriptFieldHandlerEntries(table, handlers);
    table.invokeCallbackHandler = &ReadCallback;
    table.collectionHandler = &ReadCollection;
    table.nestedEntry = {};
    table.nestedEntry.single = &ReadNested;
    table.nestedEntry.array = &ReadNestedArray;
    table.objectReferenceEntry = {};
    table.objectReferenceEntry.klass = GetCoreScriptingClasses().Object;
    table.objectReferenceEntry.single = &ReadObjectReference;
    table.objectReferenceEntry.array = &ReadObjectReferenceArray;
    table.objectReferenceEntry.referencePass = 1;
}
} // namespace

void FillSafeReadScriptFieldTable(ScriptFieldHandlerTable& table)
{
    FillTable(table, std::make_integer_sequence<int, kHandledTypeCount>());
}
