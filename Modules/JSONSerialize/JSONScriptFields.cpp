// The JSON kinds of script fields: kind 9 reads a script object's fields
// from the members of a JSON object, kind 8 writes them as members. Both run
// the command lists of serialize/ScriptFieldCommands.h; values go through the
// transfers' own Transfer calls, nested objects and engine values through
// small adaptors that announce their members the same way.
#include "Modules/JSONSerialize/JSONScriptFields.h"

#include <cstring>
#include <utility>
#include <vector>

#include "Modules/JSONSerialize/JSONReadTransfer.h"
#include "Modules/JSONSerialize/JsonWriteTransfer.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "serialize/ScriptFieldShapes.h"
#include "serialize/TransferOptions.h"

namespace
{
template<class TransferType>
constexpr bool kReading = std::is_same_v<TransferType, JSONReadTransfer>;

// Runs nested commands with the member as the current node.
struct NestedValue
{
    const ScriptFieldCommand* first = nullptr;
    const ScriptFieldCommand* end = nullptr;
    ScriptFieldContext context;
    static const char* GetTypeString() { return "Generic Mono"; }
    template<class TransferFunction>
    void Transfer(TransferFunction&)
    {
        if (context.data != nullptr)
            RunScriptFieldCommands(first, end, context);
    }
};

// The elements of a nested array as the transfers' array code sees them:
// resizing binds each element (null class elements become new instances).
struct NestedArrayView
{
    using value_type = NestedValue;
    const ScriptFieldDescriptor* command = nullptr;
    ScriptFieldContext owner;
    const ScriptFieldCommand* firstCommand = nullptr;
    const ScriptFieldCommand* endCommand = nullptr;
    std::vector<NestedValue> elements;

    size_t size() const { return elements.size(); }
    bool empty() const { return elements.empty(); }
    NestedValue* begin() { return elements.data(); }
    NestedValue* end() { return elements.data() + elements.size(); }
    NestedValue& operator[](size_t i) { return elements[i]; }
    void resize(size_t count)
    {
        ScriptCollectionPair& pair = *owner.collection;
        ResizeManagedArray(pair, command->valueClass, static_cast<int32_t>(count));
        Bind();
    }
    void Bind()
    {
        elements.clear();
        ScriptCollectionPair& pair = *owner.collection;
        if (pair.array == nullptr || pair.count <= 0)
            return;
        elements.resize(size_t(pair.count));
        for (int32_t i = 0; i < pair.count; ++i)
        {
            NestedValue& value = elements[size_t(i)];
            value.first = firstCommand;
            value.end = endCommand;
            value.context = NestedArrayElementContext(*command, owner, uintptr_t(i));
        }
    }
};

// An engine value announced member by member.
struct ShapedValue
{
    const ScriptValueShape* shape = nullptr;
    char* address = nullptr;
    static const char* GetTypeString() { return ""; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Packed colours are four byte members.
        if (std::strcmp(shape->typeName, "ColorRGBA") == 0 && shape->version == 2)
        {
            static const char* const kNames[4] = {"r", "g", "b", "a"};
            for (int i = 0; i < 4; ++i)
                transfer.Transfer(*reinterpret_cast<unsigned char*>(address + i), kNames[i], 1);
            return;
        }
        const bool bitField = std::strcmp(shape->typeName, "BitField") == 0;
        if constexpr (!kReading<TransferFunction>)
            if (bitField || std::strcmp(shape->typeName, "Rectf") == 0)
                transfer.SetVersion(shape->version);
        for (int32_t i = 0; i < shape->childCount; ++i)
        {
            const ScriptValueChild& child = shape->children[i];
            char* at = address + child.offset;
            if (child.shape != nullptr)
            {
                ShapedValue inner{child.shape, at};
                transfer.TransferWithTypeString(inner, child.name, child.shape->typeName, child.metaFlags);
            }
            else if (std::strcmp(child.typeName, "float") == 0)
                transfer.Transfer(*reinterpret_cast<float*>(at), child.name, child.metaFlags);
            else if (std::strcmp(child.typeName, "int") == 0)
                transfer.Transfer(*reinterpret_cast<int*>(at), child.name, child.metaFlags);
            else
                transfer.Transfer(*reinterpret_cast<unsigned int*>(at), child.name, child.metaFlags);
        }
        // Masks of the first version kept 16 layers: bit 5 stood for all
        // the upper ones.
        if constexpr (kReading<TransferFunction>)
            if (bitField && transfer.GetDataVersion() == 1)
            {
                unsigned int& bits = *reinterpret_cast<unsigned int*>(address);
                if ((bits & 0x20u) != 0)
                    bits |= 0xFFFF0000u;
            }
    }
};

// The elements of an array of engine values, kept in a zeroed temporary
// while read or written.
struct ShapedArray
{
    using value_type = ShapedValue;
    const ScriptValueShape* shape = nullptr;
    size_t stride = 0;
    std::vector<char> bytes;
    std::vector<ShapedValue> elements;

    size_t size() const { return elements.size(); }
    bool empty() const { return elements.empty(); }
    ShapedValue* begin() { return elements.data(); }
    ShapedValue* end() { return elements.data() + elements.size(); }
    ShapedValue& operator[](size_t i) { return elements[i]; }
    void resize(size_t count)
    {
        bytes.assign(count * stride, 0);
        elements.resize(count);
        for (size_t i = 0; i < count; ++i)
            elements[i] = ShapedValue{shape, bytes.data() + i * stride};
    }
};

// "m_FileID" and "m_PathID".
struct ReferenceValue
{
    int fileID = 0;
    long long pathID = 0;
    static const char* GetTypeString() { return "PPtr<$>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fileID, "m_FileID", kScriptReferenceChildFlags);
        transfer.Transfer(pathID, "m_PathID", kScriptReferenceChildFlags);
    }
    void FromInstanceId(int32_t instanceID, uint32_t options)
    {
        fileID = instanceID;
        pathID = 0;
        if (options & TransferOptions::PersistentReferences)
        {
            FileLocalReference reference = PersistentIdFromInstanceId(instanceID);
            fileID = reference.fileID;
            pathID = reference.pathID;
        }
    }
    int32_t ToInstanceId(uint32_t options) const
    {
        if ((options & TransferOptions::PersistentReferences) == 0)
            return fileID;
        return fileID == 0 && pathID == 0 ? 0 : InstanceIdFromPersistentId(fileID, int64_t(pathID));
    }
};
} // namespace

template<>
struct SerializeTraits<NestedArrayView>
{
    static const char* GetTypeString() { return "Array"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return true; }
    static constexpr uint32_t MinimumStreamSize() { return 4; }
    template<class TransferFunction>
    static void Transfer(NestedArrayView& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, 0);
    }
};

template<>
struct SerializeTraits<ShapedArray>
{
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return false; }
    static constexpr uint32_t MinimumStreamSize() { return 4; }
    template<class TransferFunction>
    static void Transfer(ShapedArray& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, 0);
    }
};

namespace
{
template<class TransferType>
TransferType& Json(ScriptFieldContext& context)
{
    return context.Transfer<TransferType>();
}

ScriptingStringPtr StringFromCore(const core::string& text)
{
    return ScriptingStringFromUTF8(text.c_str(), std::strlen(text.c_str()));
}

template<class TransferType, ScriptFieldHandledType Type>
void TransferSingle(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    TransferType& transfer = Json<TransferType>(context);
    char* address = static_cast<char*>(context.FieldAddress(command));
    if constexpr (Type == kHandledString)
    {
        core::string text(kMemTempAlloc);
        if constexpr (kReading<TransferType>)
        {
            transfer.Transfer(text, command.name, command.metaFlags);
            if (transfer.DidReadLastField())
                StoreScriptReference(address, StringFromCore(text));
        }
        else
        {
            text = ScriptingStringToCore(static_cast<ScriptingStringPtr>(LoadScriptReference(address)));
            transfer.Transfer(text, command.name, command.metaFlags);
        }
    }
    else if constexpr (!std::is_void_v<typename ScriptFieldPrimitiveOf<Type>::type>)
    {
        using T = typename ScriptFieldPrimitiveOf<Type>::type;
        transfer.TransferWithTypeString(*reinterpret_cast<T*>(address), command.name,
                                        ScriptFieldPrimitiveShape(Type).typeName, command.metaFlags);
    }
    else if (const ScriptValueShape* shape = ScriptFieldValueShape(Type))
    {
        ShapedValue value{shape, address};
        transfer.TransferWithTypeString(value, command.name, shape->typeName, command.metaFlags);
    }
    else if (const ScriptValueShape* held = ScriptFieldReferenceValueShape(Type))
    {
        // Through a temporary of zeros: members the text lacks become 0.
        int32_t insets[4] = {};
        ShapedValue value{held, reinterpret_cast<char*>(insets)};
        if constexpr (kReading<TransferType>)
        {
            transfer.TransferWithTypeString(value, command.name, held->typeName, command.metaFlags);
            if (transfer.DidReadLastField())
                CopyRectOffsetToManaged(insets, address, command.klass);
        }
        else
        {
            CopyRectOffsetFromManaged(LoadScriptReference(address), insets);
            transfer.TransferWithTypeString(value, command.name, held->typeName, command.metaFlags);
        }
    }
}

// Arrays of scalars, strings and engine values through a native temporary.
template<class TransferType, ScriptFieldHandledType Type>
void TransferArray(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    TransferType& transfer = Json<TransferType>(context);
    ScriptCollectionPair& pair = *context.collection;
    const int32_t count = pair.array != nullptr && pair.count > 0 ? pair.count : 0;
    if constexpr (Type == kHandledString)
    {
        dynamic_array<core::string> texts(kMemTempAlloc);
        if constexpr (kReading<TransferType>)
        {
            transfer.Transfer(texts, command.name, command.metaFlags);
            if (!transfer.DidReadLastField())
                return;
            ResizeManagedArray(pair, command.valueClass, static_cast<int32_t>(texts.size()));
            for (size_t i = 0; i < texts.size() && pair.array != nullptr; ++i)
                pair.array->SetRef(i, StringFromCore(texts[i]));
        }
        else
        {
            for (int32_t i = 0; i < count; ++i)
                texts.push_back(ScriptingStringToCore(static_cast<ScriptingStringPtr>(pair.array->GetRef(uintptr_t(i)))));
            transfer.Transfer(texts, command.name, command.metaFlags);
        }
    }
    else if constexpr (Type == kHandledRectOffset)
    {
        // Insets through the temporary; the array's objects are kept where
        // the count stays.
        ShapedArray values;
        values.shape = ScriptFieldReferenceValueShape(Type);
        values.stride = 4 * sizeof(int32_t);
        if constexpr (kReading<TransferType>)
        {
            transfer.TransferWithTypeString(values, command.name, "vector", command.metaFlags);
            if (!transfer.DidReadLastField())
                return;
            const int32_t read = static_cast<int32_t>(values.size());
            ResizeManagedArray(pair, command.valueClass, read);
            if (pair.array != nullptr)
                CopyRectOffsetsToManagedArray(reinterpret_cast<const int32_t*>(values.bytes.data()), read,
                                              pair.array, command.valueClass);
        }
        else
        {
            values.resize(size_t(count));
            if (count > 0)
                CopyRectOffsetsFromManagedArray(pair.array, count, reinterpret_cast<int32_t*>(values.bytes.data()));
            transfer.TransferWithTypeString(values, command.name, "vector", command.metaFlags);
        }
    }
    else if (const ScriptValueShape* shape = ScriptFieldValueShape(Type))
    {
        // Whole elements go through the temporary: members an element lacks
        // are zero, and any array read replaces the field's.
        ShapedArray values;
        values.shape = shape;
        values.stride = size_t(command.valueClass->valueSize);
        if constexpr (kReading<TransferType>)
        {
            transfer.TransferWithTypeString(values, command.name, "vector", command.metaFlags);
            if (!transfer.DidReadLastField())
                return;
            ResizeManagedArray(pair, command.valueClass, static_cast<int32_t>(values.size()));
            if (pair.array != nullptr && !values.empty() && size_t(pair.array->ElementSize()) == values.stride)
                std::memcpy(pair.array->Data(), values.bytes.data(), values.bytes.size());
        }
        else
        {
            values.resize(size_t(count));
            if (count > 0 && size_t(pair.array->ElementSize()) == values.stride)
                std::memcpy(values.bytes.data(), pair.array->Data(), values.bytes.size());
            transfer.TransferWithTypeString(values, command.name, "vector", command.metaFlags);
        }
    }
    else
    {
        using T = typename ScriptFieldPrimitiveOf<Type>::type;
        if constexpr (!std::is_void_v<T>)
        {
            dynamic_array<T> values(kMemTempAlloc);
            if constexpr (kReading<TransferType>)
            {
                transfer.Transfer(values, command.name, command.metaFlags);
                if (!transfer.DidReadLastField())
                    return;
                ResizeManagedArray(pair, command.valueClass, static_cast<int32_t>(values.size()));
                if (pair.array != nullptr && !values.empty() && size_t(pair.array->ElementSize()) == sizeof(T))
                    std::memcpy(pair.array->Data(), values.data(), values.size() * sizeof(T));
            }
            else
            {
                values.resize(size_t(count));
                if (count > 0 && size_t(pair.array->ElementSize()) == sizeof(T))
                    std::memcpy(values.data(), pair.array->Data(), size_t(count) * sizeof(T));
                transfer.Transfer(values, command.name, command.metaFlags);
            }
        }
    }
}

template<class TransferType, ScriptFieldHandledType Type>
void TransferFixedBuffer(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    using T = typename ScriptFieldPrimitiveOf<Type>::type;
    if constexpr (!std::is_void_v<T>)
    {
        TransferType& transfer = Json<TransferType>(context);
        T* buffer = static_cast<T*>(context.FieldAddress(command));
        const size_t capacity = command.klass != nullptr ? size_t(command.klass->valueSize) / sizeof(T) : 0;
        dynamic_array<T> values(kMemTempAlloc);
        if constexpr (kReading<TransferType>)
        {
            transfer.Transfer(values, command.name, command.metaFlags);
            if (transfer.DidReadLastField())
                std::memcpy(buffer, values.data(), std::min(values.size(), capacity) * sizeof(T));
        }
        else
        {
            values.assign(buffer, buffer + capacity);
            transfer.Transfer(values, command.name, command.metaFlags);
        }
    }
}

template<class TransferType>
void TransferReference(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    TransferType& transfer = Json<TransferType>(context);
    void* slot = context.FieldAddress(command);
    ReferenceValue reference;
    if constexpr (kReading<TransferType>)
    {
        transfer.TransferWithTypeString(reference, command.name, "PPtr<$>", command.metaFlags);
        if (transfer.DidReadLastField())
            StoreScriptReference(slot, ScriptReferenceOfClass(
                                           ScriptingWrapperForInstanceId(reference.ToInstanceId(transfer.GetOptions()),
                                                                         transfer.GetOptions()),
                                           command.klass));
    }
    else
    {
        reference.FromInstanceId(ScriptReferenceInstanceId(LoadScriptReference(slot)), transfer.GetOptions());
        const core::string typeName = ScriptReferenceTypeName(command.klass);
        transfer.TransferWithTypeString(reference, command.name, typeName.c_str(), command.metaFlags);
    }
}

template<class TransferType>
void TransferReferenceArray(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    TransferType& transfer = Json<TransferType>(context);
    ScriptCollectionPair& pair = *context.collection;
    dynamic_array<ReferenceValue> references(kMemTempAlloc);
    if constexpr (kReading<TransferType>)
    {
        transfer.Transfer(references, command.name, command.metaFlags);
        if (!transfer.DidReadLastField())
            return;
        ResizeManagedArray(pair, command.valueClass, static_cast<int32_t>(references.size()));
        for (size_t i = 0; i < references.size() && pair.array != nullptr; ++i)
            pair.array->SetRef(i, ScriptReferenceOfClass(
                                      ScriptingWrapperForInstanceId(references[i].ToInstanceId(transfer.GetOptions()),
                                                                    transfer.GetOptions()),
                                      command.valueClass));
    }
    else
    {
        const int32_t count = pair.array != nullptr && pair.count > 0 ? pair.count : 0;
        references.resize(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            references[size_t(i)].FromInstanceId(ScriptReferenceInstanceId(pair.array->GetRef(uintptr_t(i))),
                                                 transfer.GetOptions());
        transfer.Transfer(references, command.name, command.metaFlags);
    }
}

template<class TransferType>
void TransferNested(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    NestedValue value;
    TakeNestedCommands(command, context, value.first, value.end);
    value.context = NestedValueContext(command, context, true);
    Json<TransferType>(context).TransferWithTypeString(value, command.name,
                                                       command.klass != nullptr ? command.klass->name : "Generic Mono",
                                                       command.metaFlags);
}

template<class TransferType>
void TransferNestedArray(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    NestedArrayView view;
    TakeNestedCommands(command, context, view.firstCommand, view.endCommand);
    view.command = &command;
    view.owner = context;
    if constexpr (!kReading<TransferType>)
        view.Bind();
    Json<TransferType>(context).TransferWithTypeString(view, command.name, "Array", command.metaFlags);
}

template<class TransferType>
void TransferCollection(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    RunScriptCollectionHandler(command, context, kReading<TransferType>, false);
}

template<class TransferType>
void TransferCallback(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    TransferType& transfer = Json<TransferType>(context);
    if (transfer.HasOption(TransferOptions::NoScriptCallbacks))
        return;
    if (kReading<TransferType> ? command.beforeSerialize != 0 : command.afterDeserialize != 0)
        return;
    InvokeScriptFieldCallback(command, context);
}

template<class TransferType, int... I>
void FillTable(ScriptFieldHandlerTable& table, std::integer_sequence<int, I...>)
{
    ScriptFieldTypeHandlers handlers[kHandledTypeCount] = {ScriptFieldTypeHandlers{
        &TransferSingle<TransferType, ScriptFieldHandledType(I)>, &TransferArray<TransferType, ScriptFieldHandledType(I)>,
        &TransferFixedBuffer<TransferType, ScriptFieldHandledType(I)>}...};
    for (int i = 0; i < kHandledTypeCount; ++i)
    {
        const ScriptFieldHandledType type = ScriptFieldHandledType(i);
        // Curves and gradients need their scripting wrappers; rect offsets
        // are objects, never fixed buffers.
        if (type == kHandledAnimationCurve || type == kHandledGradient)
            handlers[i] = {};
        if (type == kHandledRectOffset)
            handlers[i].fixedBuffer = nullptr;
    }
    FillScriptFieldHandlerEntries(table, handlers);
    table.invokeCallbackHandler = &TransferCallback<TransferType>;
    table.collectionHandler = &TransferCollection<TransferType>;
    table.nestedEntry = {};
    table.nestedEntry.single = &TransferNested<TransferType>;
    table.nestedEntry.array = &TransferNestedArray<TransferType>;
    table.objectReferenceEntry = {};
    table.objectReferenceEntry.klass = GetCoreScriptingClasses().Object;
    table.objectReferenceEntry.single = &TransferReference<TransferType>;
    table.objectReferenceEntry.array = &TransferReferenceArray<TransferType>;
    table.objectReferenceEntry.referencePass = 1;
}

void BuildJSONCommandLists(ScriptingClassPtr klass, ScriptFieldCommandCache& cache, bool& depthWarned)
{
    for (uint8_t kind : {uint8_t(kScriptTransferJSONRead), uint8_t(kScriptTransferJSONWrite)})
    {
        const ScriptFieldHandlerTable* table = GetFieldHandlerTable(kind);
        if (table == nullptr || cache.count >= kScriptFieldCommandCacheSlots)
            continue;
        ScriptFieldCommandList list;
        list.depthWarned = depthWarned;
        ScriptFieldBuildArguments arguments;
        arguments.klass = klass;
        arguments.core = &GetCoreScriptingClasses();
        arguments.key = {kind, 0};
        arguments.table = table;
        BuildScriptFieldCommands(arguments, list, false, nullptr);
        depthWarned = depthWarned || list.depthWarned;
        cache.keys[cache.count] = arguments.key;
        cache.lists[cache.count] = std::move(list.commands);
        ++cache.count;
    }
}
} // namespace

void RegisterJSONScriptFieldTables()
{
    ScriptFieldHandlerTable* read = new ScriptFieldHandlerTable();
    FillTable<JSONReadTransfer>(*read, std::make_integer_sequence<int, kHandledTypeCount>());
    SetFieldHandlerTable(kScriptTransferJSONRead, read);
    ScriptFieldHandlerTable* write = new ScriptFieldHandlerTable();
    FillTable<JsonWriteTransfer>(*write, std::make_integer_sequence<int, kHandledTypeCount>());
    SetFieldHandlerTable(kScriptTransferJSONWrite, write);
    AddCommandCacheBuilder(&BuildJSONCommandLists);
}

void EnsureJSONScriptFieldTables()
{
    if (GetFieldHandlerTable(kScriptTransferJSONRead) == nullptr || GetFieldHandlerTable(kScriptTransferJSONWrite) == nullptr)
        RegisterJSONScriptFieldTables();
}

void UnregisterJSONScriptFieldTables()
{
    RemoveCommandCacheBuilder(&BuildJSONCommandLists);
    SetFieldHandlerTable(kScriptTransferJSONRead, nullptr);
    SetFieldHandlerTable(kScriptTransferJSONWrite, nullptr);
}
