// The streamed kinds of script fields: kind 1 reads what kind 3 writes, value
// for value. Every field starts 4-byte aligned. Counts and lengths read from
// the data are checked against the bytes left before anything is allocated,
// and a referenced object of another class than the field's is stored as
// null.
#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "serialize/ScriptFieldHandlerTables.h"
#include "serialize/StreamReadTransfer.h"
#include "serialize/StreamWriteTransfer.h"
#include "serialize/TransferOptions.h"

namespace
{
// Stream form of the fixed-size handled types: bytes, whether an align
// follows, whether the value is a column-major matrix stored row by row.
struct FixedForm
{
    uint32_t size;
    bool align;
    bool matrix;
};

constexpr FixedForm FormOf(ScriptFieldHandledType type)
{
    switch (type)
    {
    case kHandledBoolean:
    case kHandledByte:
    case kHandledSByte: return {1, true, false};
    case kHandledInt16:
    case kHandledChar:
    case kHandledUInt16: return {2, true, false};
    case kHandledInt64:
    case kHandledUInt64:
    case kHandledDouble:
    case kHandledVector2:
    case kHandledVector2Int: return {8, false, false};
    case kHandledVector3:
    case kHandledVector3Int: return {12, false, false};
    case kHandledQuaternion:
    case kHandledColor:
    case kHandledVector4:
    case kHandledRect:
    case kHandledRectInt: return {16, false, false};
    case kHandledBounds:
    case kHandledBoundsInt: return {24, false, false};
    case kHandledMatrix4x4: return {64, false, true};
    case kHandledPropertyName: return {4, true, false};
    default: return {4, false, false};
    }
}

bool IsFixedForm(ScriptFieldHandledType type)
{
    switch (type)
    {
    case kHandledString:
    case kHandledAnimationCurve:
    case kHandledGradient:
    case kHandledRectOffset: return false;
    default: return true;
    }
}

void MatrixRowsToColumns(const float* rows, float* columns)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            columns[c * 4 + r] = rows[r * 4 + c];
}

void MatrixColumnsToRows(const float* columns, float* rows)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            rows[r * 4 + c] = columns[c * 4 + r];
}

StreamReadTransfer& Reader(ScriptFieldContext& context)
{
    return context.Transfer<StreamReadTransfer>();
}
StreamWriteTransfer& Writer(ScriptFieldContext& context)
{
    return context.Transfer<StreamWriteTransfer>();
}

int32_t ReadCount(StreamReadTransfer& transfer, uint32_t minimumSize)
{
    int32_t count = 0;
    transfer.GetReader().ReadValue(count);
    // Negative counts and counts the remaining bytes cannot hold fail the
    // reader (logged) and read as nothing.
    if (count < 0)
    {
        transfer.CheckCount(-1, 1);
        return -1;
    }
    return transfer.CheckCount(count, std::max<uint32_t>(minimumSize, 1)) ? count : -1;
}

void WriteCount(StreamWriteTransfer& transfer, int32_t count)
{
    transfer.GetWriter().Write(&count, sizeof(count));
}

int32_t PairCount(const ScriptFieldContext& context)
{
    const ScriptCollectionPair& pair = *context.collection;
    return pair.array == nullptr || pair.count < 0 ? 0 : pair.count;
}

// --- fixed-size values

template<ScriptFieldHandledType Type>
void ReadFixed(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    constexpr FixedForm form = FormOf(Type);
    StreamReadTransfer& transfer = Reader(context);
    void* address = context.FieldAddress(command);
    if constexpr (form.matrix)
    {
        float rows[16];
        transfer.ReadDirect(rows, sizeof(rows));
        MatrixRowsToColumns(rows, static_cast<float*>(address));
    }
    else
        transfer.ReadDirect(address, form.size);
    if (form.align)
        transfer.Align();
}

template<ScriptFieldHandledType Type>
void WriteFixed(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    constexpr FixedForm form = FormOf(Type);
    StreamWriteTransfer& transfer = Writer(context);
    const void* address = context.FieldAddress(command);
    if constexpr (form.matrix)
    {
        float rows[16];
        MatrixColumnsToRows(static_cast<const float*>(address), rows);
        transfer.GetWriter().Write(rows, sizeof(rows));
    }
    else
        transfer.GetWriter().Write(address, form.size);
    if (form.align)
        transfer.Align();
}

template<ScriptFieldHandledType Type>
void ReadFixedArray(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    constexpr FixedForm form = FormOf(Type);
    StreamReadTransfer& transfer = Reader(context);
    ScriptCollectionPair& pair = *context.collection;
    const int32_t count = ReadCount(transfer, form.size);
    if (count < 0)
    {
        pair.count = -1;
        return;
    }
    ResizeManagedArray(pair, command.valueClass, count);
    if (pair.array == nullptr)
        return;
    const uint32_t stride = static_cast<uint32_t>(pair.array->ElementSize());
    char* elements = static_cast<char*>(pair.array->Data());
    if (!form.matrix && stride == form.size)
        transfer.ReadDirect(elements, size_t(count) * form.size);
    else
    {
        for (int32_t i = 0; i < count; ++i)
        {
            char* element = elements + size_t(i) * stride;
            if constexpr (form.matrix)
            {
                float rows[16];
                transfer.ReadDirect(rows, sizeof(rows));
                MatrixRowsToColumns(rows, reinterpret_cast<float*>(element));
            }
            else
            {
                char value[64] = {};
                transfer.ReadDirect(value, form.size);
                std::memcpy(element, value, std::min<uint32_t>(stride, form.size));
            }
        }
    }
    transfer.Align();
}

template<ScriptFieldHandledType Type>
void WriteFixedArray(const ScriptFieldDescriptor&, ScriptFieldContext& context)
{
    constexpr FixedForm form = FormOf(Type);
    StreamWriteTransfer& transfer = Writer(context);
    const int32_t count = PairCount(context);
    WriteCount(transfer, count);
    if (count > 0)
    {
        ScriptingArrayPtr array = context.collection->array;
        const uint32_t stride = static_cast<uint32_t>(array->ElementSize());
        const char* elements = static_cast<const char*>(array->Data());
        if (!form.matrix && stride == form.size)
            transfer.GetWriter().Write(elements, size_t(count) * form.size);
        else
        {
            for (int32_t i = 0; i < count; ++i)
            {
                const char* element = elements + size_t(i) * stride;
                if constexpr (form.matrix)
                {
                    float rows[16];
                    MatrixColumnsToRows(reinterpret_cast<const float*>(element), rows);
                    transfer.GetWriter().Write(rows, sizeof(rows));
                }
                else
                {
                    char value[64] = {};
                    std::memcpy(value, element, std::min<uint32_t>(stride, form.size));
                    transfer.GetWriter().Write(value, form.size);
                }
            }
        }
    }
    transfer.Align();
}

// Elements the buffer struct holds inline.
int32_t FixedBufferCapacity(const ScriptFieldDescriptor& command, uint32_t elementSize)
{
    const int32_t bytes = command.klass != nullptr ? command.klass->valueSize : 0;
    return elementSize > 0 && bytes > 0 ? bytes / int32_t(elementSize) : 0;
}

template<ScriptFieldHandledType Type>
void ReadFixedBuffer(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    constexpr FixedForm form = FormOf(Type);
    StreamReadTransfer& transfer = Reader(context);
    const int32_t count = ReadCount(transfer, form.size);
    if (count < 0)
        return;
    const int32_t capacity = FixedBufferCapacity(command, form.size);
    const int32_t kept = std::min(count, capacity);
    char* buffer = static_cast<char*>(context.FieldAddress(command));
    transfer.ReadDirect(buffer, size_t(kept) * form.size);
    if (count > kept)
        transfer.GetReader().Skip(uint64_t(count - kept) * form.size);
    transfer.Align();
}

template<ScriptFieldHandledType Type>
void WriteFixedBuffer(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    constexpr FixedForm form = FormOf(Type);
    StreamWriteTransfer& transfer = Writer(context);
    const int32_t capacity = FixedBufferCapacity(command, form.size);
    WriteCount(transfer, capacity);
    transfer.GetWriter().Write(context.FieldAddress(command), size_t(capacity) * form.size);
    transfer.Align();
}

// --- rect offsets: four insets, through a temporary

void ReadRectOffsetField(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    int32_t insets[4] = {};
    Reader(context).ReadDirect(insets, sizeof(insets));
    CopyRectOffsetToManaged(insets, context.FieldAddress(command), command.klass);
}

void WriteRectOffsetField(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    int32_t insets[4];
    CopyRectOffsetFromManaged(LoadScriptReference(context.FieldAddress(command)), insets);
    Writer(context).GetWriter().Write(insets, sizeof(insets));
}

// --- strings

ScriptingStringPtr ReadString(StreamReadTransfer& transfer)
{
    const int32_t length = ReadCount(transfer, 1);
    core::string bytes(kMemTempAlloc);
    if (length > 0)
    {
        bytes.resize(size_t(length));
        transfer.ReadDirect(bytes.data(), size_t(length));
    }
    transfer.Align();
    // Cut at an embedded zero byte.
    return ScriptingStringFromUTF8(bytes.c_str(), std::strlen(bytes.c_str()));
}

void WriteString(StreamWriteTransfer& transfer, ScriptingStringPtr string)
{
    core::string bytes = ScriptingStringToCore(string);
    WriteCount(transfer, static_cast<int32_t>(bytes.size()));
    transfer.GetWriter().Write(bytes.data(), bytes.size());
    transfer.Align();
}

void ReadStringField(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    StoreScriptReference(context.FieldAddress(command), ReadString(Reader(context)));
}

void WriteStringField(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    WriteString(Writer(context), static_cast<ScriptingStringPtr>(LoadScriptReference(context.FieldAddress(command))));
}

void ReadRectOffsetArray(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    StreamReadTransfer& transfer = Reader(context);
    ScriptCollectionPair& pair = *context.collection;
    const int32_t count = ReadCount(transfer, 16);
    if (count < 0)
    {
        pair.count = -1;
        return;
    }
    dynamic_array<int32_t> insets(size_t(count) * 4, kMemTempAlloc);
    transfer.ReadDirect(insets.data(), insets.size() * sizeof(int32_t));
    ResizeManagedArray(pair, command.valueClass, count);
    if (pair.array != nullptr)
        CopyRectOffsetsToManagedArray(insets.data(), count, pair.array, command.valueClass);
}
void WriteRectOffsetArray(const ScriptFieldDescriptor&, ScriptFieldContext& context)
{
    StreamWriteTransfer& transfer = Writer(context);
    const int32_t count = PairCount(context);
    WriteCount(transfer, count);
    dynamic_array<int32_t> insets(size_t(count) * 4, kMemTempAlloc);
    if (count > 0)
        CopyRectOffsetsFromManagedArray(context.collection->array, count, insets.data());
    transfer.GetWriter().Write(insets.data(), insets.size() * sizeof(int32_t));
}
void ReadStringArray(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    StreamReadTransfer& transfer = Reader(context);
    ScriptCollectionPair& pair = *context.collection;
    const int32_t count = ReadCount(transfer, 4);
    if (count < 0)
    {
        pair.count = -1;
        return;
    }
    ResizeManagedArray(pair, command.valueClass, count);
    for (int32_t i = 0; i < count && pair.array != nullptr; ++i)
        pair.array->SetRef(uintptr_t(i), ReadString(transfer));
    transfer.Align();
}

void WriteStringArray(const ScriptFieldDescriptor&, ScriptFieldContext& context)
{
    StreamWriteTransfer& transfer = Writer(context);
    const int32_t count = PairCount(context);
    WriteCount(transfer, count);
    for (int32_t i = 0; i < count; ++i)
        WriteString(transfer, static_cast<ScriptingStringPtr>(context.collection->array->GetRef(uintptr_t(i))));
    transfer.Align();
}

// --- engine object references

int32_t ReadReference(StreamReadTransfer& transfer)
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    transfer.GetReader().ReadValue(fileID);
    transfer.GetReader().ReadValue(pathID);
    if (!transfer.HasOption(TransferOptions::PersistentReferences))
        return fileID;
    return fileID == 0 && pathID == 0 ? 0 : InstanceIdFromPersistentId(fileID, pathID);
}

void WriteReference(StreamWriteTransfer& transfer, int32_t instanceID)
{
    int32_t fileID = instanceID;
    int64_t pathID = 0;
    if (transfer.HasOption(TransferOptions::PersistentReferences))
    {
        FileLocalReference reference = PersistentIdFromInstanceId(instanceID);
        fileID = reference.fileID;
        pathID = reference.pathID;
    }
    transfer.GetWriter().Write(&fileID, sizeof(fileID));
    transfer.GetWriter().Write(&pathID, sizeof(pathID));
}

ScriptingObjectPtr ReferencedObject(StreamReadTransfer& transfer, ScriptingClassPtr klass)
{
    const int32_t instanceID = ReadReference(transfer);
    return ScriptReferenceOfClass(ScriptingWrapperForInstanceId(instanceID, transfer.GetOptions()), klass);
}

void ReadObjectReference(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    StoreScriptReference(context.FieldAddress(command), ReferencedObject(Reader(context), command.klass));
}

void WriteObjectReference(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    WriteReference(Writer(context), ScriptReferenceInstanceId(LoadScriptReference(context.FieldAddress(command))));
}

void ReadObjectReferenceArray(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    StreamReadTransfer& transfer = Reader(context);
    ScriptCollectionPair& pair = *context.collection;
    const int32_t count = ReadCount(transfer, 12);
    if (count < 0)
    {
        pair.count = -1;
        return;
    }
    ResizeManagedArray(pair, command.valueClass, count);
    for (int32_t i = 0; i < count && pair.array != nullptr; ++i)
        pair.array->SetRef(uintptr_t(i), ReferencedObject(transfer, command.valueClass));
    transfer.Align();
}

void WriteObjectReferenceArray(const ScriptFieldDescriptor&, ScriptFieldContext& context)
{
    StreamWriteTransfer& transfer = Writer(context);
    const int32_t count = PairCount(context);
    WriteCount(transfer, count);
    for (int32_t i = 0; i < count; ++i)
        WriteReference(transfer, ScriptReferenceInstanceId(context.collection->array->GetRef(uintptr_t(i))));
    transfer.Align();
}

// --- structure

void ReadCollection(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    RunScriptCollectionHandler(command, context, true, false);
}

void WriteCollection(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    RunScriptCollectionHandler(command, context, false, false);
}

void TransferNested(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    const ScriptFieldCommand* first = nullptr;
    const ScriptFieldCommand* end = nullptr;
    TakeNestedCommands(command, context, first, end);
    ScriptFieldContext nested = NestedValueContext(command, context, true);
    if (nested.data != nullptr)
        RunScriptFieldCommands(first, end, nested);
}

void ReadNestedArray(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    const ScriptFieldCommand* first = nullptr;
    const ScriptFieldCommand* end = nullptr;
    TakeNestedCommands(command, context, first, end);
    StreamReadTransfer& transfer = Reader(context);
    ScriptCollectionPair& pair = *context.collection;
    // Every element takes at least a byte of a well-formed stream.
    const int32_t count = ReadCount(transfer, 1);
    if (count < 0)
    {
        pair.count = -1;
        return;
    }
    ResizeManagedArray(pair, command.valueClass, count);
    RunNestedArrayElements(command, context, first, end);
}

void WriteNestedArray(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    const ScriptFieldCommand* first = nullptr;
    const ScriptFieldCommand* end = nullptr;
    TakeNestedCommands(command, context, first, end);
    WriteCount(Writer(context), PairCount(context));
    RunNestedArrayElements(command, context, first, end);
}

void ReadCallback(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    if (command.beforeSerialize || Reader(context).HasOption(TransferOptions::NoScriptCallbacks))
        return;
    InvokeScriptFieldCallback(command, context);
}

void WriteCallback(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    if (command.afterDeserialize || Writer(context).HasOption(TransferOptions::NoScriptCallbacks))
        return;
    InvokeScriptFieldCallback(command, context);
}

template<ScriptFieldHandledType Type>
constexpr ScriptFieldTypeHandlers ReadHandlersOf()
{
    return {&ReadFixed<Type>, &ReadFixedArray<Type>, &ReadFixedBuffer<Type>};
}
template<ScriptFieldHandledType Type>
constexpr ScriptFieldTypeHandlers WriteHandlersOf()
{
    return {&WriteFixed<Type>, &WriteFixedArray<Type>, &WriteFixedBuffer<Type>};
}

template<bool Reading, int... I>
void FillTable(ScriptFieldHandlerTable& table, std::integer_sequence<int, I...>)
{
    ScriptFieldTypeHandlers handlers[kHandledTypeCount] = {
        (Reading ? ReadHandlersOf<ScriptFieldHandledType(I)>() : WriteHandlersOf<ScriptFieldHandledType(I)>())...};
    // Values without a fixed form: strings and rect offsets; curves and
    // gradients need their scripting wrappers, which this build lacks.
    for (int i = 0; i < kHandledTypeCount; ++i)
        if (!IsFixedForm(ScriptFieldHandledType(i)))
            handlers[i] = {};
    handlers[kHandledString] = Reading ? ScriptFieldTypeHandlers{&ReadStringField, &ReadStringArray, nullptr}
                                       : ScriptFieldTypeHandlers{&WriteStringField, &WriteStringArray, nullptr};
    handlers[kHandledRectOffset] = Reading ? ScriptFieldTypeHandlers{&ReadRectOffsetField, &ReadRectOffsetArray, nullptr}
                                           : ScriptFieldTypeHandlers{&WriteRectOffsetField, &WriteRectOffsetArray, nullptr};
    FillScriptFieldHandlerEntries(table, handlers);
    table.invokeCallbackHandler = Reading ? &ReadCallback : &WriteCallback;
    table.collectionHandler = Reading ? &ReadCollection : &WriteCollection;
    table.nestedEntry = {};
    table.nestedEntry.single = &TransferNested;
    table.nestedEntry.array = Reading ? &ReadNestedArray : &WriteNestedArray;
    table.objectReferenceEntry = {};
    table.objectReferenceEntry.klass = GetCoreScriptingClasses().Object;
    table.objectReferenceEntry.single = Reading ? &ReadObjectReference : &WriteObjectReference;
    table.objectReferenceEntry.array = Reading ? &ReadObjectReferenceArray : &WriteObjectReferenceArray;
    table.objectReferenceEntry.referencePass = 1;
}
} // namespace

void FillStreamReadScriptFieldTable(ScriptFieldHandlerTable& table)
{
    FillTable<true>(table, std::make_integer_sequence<int, kHandledTypeCount>());
}

void FillStreamWriteScriptFieldTable(ScriptFieldHandlerTable& table)
{
    FillTable<false>(table, std::make_integer_sequence<int, kHandledTypeCount>());
}
