// The type-tree kind of script fields: each handler adds the nodes of its
// field's shape. Values are never read; the address given with a node lets
// the tree record its offset when it lies in the object or its script
// instance, and stand-ins outside them record none.
#include <utility>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "serialize/CommonStrings.h"
#include "serialize/ScriptFieldShapes.h"
#include "serialize/TypeTreeTransfer.h"

namespace
{
TypeTreeTransfer& Tree(ScriptFieldContext& context)
{
    return context.Transfer<TypeTreeTransfer>();
}

// The field's storage, or null when the context has no data (the element
// of a nested array is described once, without one).
const char* AddressOf(const ScriptFieldDescriptor& command, const ScriptFieldContext& context)
{
    return context.data != nullptr ? static_cast<const char*>(context.FieldAddress(command)) : nullptr;
}

void DescribePrimitive(TypeTreeTransfer& transfer, const char* name, ScriptPrimitiveShape shape, const void* address,
                       uint32_t metaFlags)
{
    transfer.BeginField(name, shape.typeName, address, metaFlags);
    transfer.GetActiveNode().byteSize = shape.size;
    transfer.EndField();
    if (shape.size <= 2)
        transfer.Align();
}

void DescribeValue(TypeTreeTransfer& transfer, const char* name, const ScriptValueShape& shape, const char* address,
                   uint32_t metaFlags)
{
    transfer.BeginField(name, shape.typeName, address, metaFlags);
    transfer.GetActiveNode().metaFlags |= shape.nodeFlags;
    if (shape.version != 1)
        transfer.SetVersion(shape.version);
    for (int32_t i = 0; i < shape.childCount; ++i)
    {
        const ScriptValueChild& child = shape.children[i];
        const char* at = address != nullptr ? address + child.offset : nullptr;
        if (child.shape != nullptr)
            DescribeValue(transfer, child.name, *child.shape, at, child.metaFlags);
        else
        {
            transfer.BeginField(child.name, child.typeName, at, child.metaFlags);
            transfer.GetActiveNode().byteSize = child.size;
            transfer.EndField();
        }
    }
    if (shape.alignAfterLastChild)
        transfer.Align();
    transfer.EndField();
}

void DescribeString(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags)
{
    transfer.BeginField(name, COMMON_STRING(string), nullptr, metaFlags);
    transfer.BeginArray(COMMON_STRING(Array), COMMON_STRING(Array), nullptr, 0x1);
    transfer.BeginField(COMMON_STRING(data), COMMON_STRING(char), nullptr, 0);
    transfer.GetActiveNode().byteSize = 1;
    transfer.EndField();
    transfer.EndFieldVariableSize();
    transfer.Align();
    transfer.EndField();
}

void DescribeReference(TypeTreeTransfer& transfer, const char* name, ScriptingClassPtr klass, uint32_t metaFlags)
{
    // Composed whole, whatever the class name's length.
    const core::string typeName = ScriptReferenceTypeName(klass);
    transfer.BeginField(name, typeName.c_str(), nullptr, metaFlags);
    transfer.BeginField("m_FileID", COMMON_STRING(int), nullptr, kScriptReferenceChildFlags);
    transfer.GetActiveNode().byteSize = 4;
    transfer.EndField();
    transfer.BeginField("m_PathID", "SInt64", nullptr, kScriptReferenceChildFlags);
    transfer.GetActiveNode().byteSize = 8;
    transfer.EndField();
    transfer.EndField();
}

template<ScriptFieldHandledType Type>
void DescribeElement(TypeTreeTransfer& transfer)
{
    if constexpr (Type == kHandledString)
        DescribeString(transfer, COMMON_STRING(data), 0);
    else if (const ScriptValueShape* shape = ScriptFieldValueShape(Type))
        DescribeValue(transfer, COMMON_STRING(data), *shape, nullptr, 0);
    else if (const ScriptValueShape* held = ScriptFieldReferenceValueShape(Type))
        DescribeValue(transfer, COMMON_STRING(data), *held, nullptr, 0);
    else
    {
        const ScriptPrimitiveShape primitive = ScriptFieldPrimitiveShape(Type);
        transfer.BeginField(COMMON_STRING(data), primitive.typeName, nullptr, 0);
        transfer.GetActiveNode().byteSize = primitive.size;
        transfer.EndField();
    }
}

template<ScriptFieldHandledType Type>
void DescribeSingle(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    TypeTreeTransfer& transfer = Tree(context);
    if constexpr (Type == kHandledString)
        DescribeString(transfer, command.name, command.metaFlags);
    else if (const ScriptValueShape* shape = ScriptFieldValueShape(Type))
        DescribeValue(transfer, command.name, *shape, AddressOf(command, context), command.metaFlags);
    else if (const ScriptValueShape* held = ScriptFieldReferenceValueShape(Type))
        DescribeValue(transfer, command.name, *held, nullptr, command.metaFlags);
    else
        DescribePrimitive(transfer, command.name, ScriptFieldPrimitiveShape(Type), AddressOf(command, context),
                          command.metaFlags);
}

// "vector" { "Array" { "size", "data" } }, aligned after the array and, for
// 1- and 2-byte elements, after the vector too.
template<ScriptFieldHandledType Type>
void DescribeCollection(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    TypeTreeTransfer& transfer = Tree(context);
    transfer.BeginField(command.name, COMMON_STRING(vector), nullptr, command.metaFlags);
    transfer.BeginArray(COMMON_STRING(Array), COMMON_STRING(Array), nullptr, 0);
    DescribeElement<Type>(transfer);
    transfer.EndFieldVariableSize();
    transfer.Align();
    transfer.EndField();
    const ScriptPrimitiveShape primitive = ScriptFieldPrimitiveShape(Type);
    if (primitive.typeName != nullptr && primitive.size <= 2)
        transfer.Align();
}

void DescribeReferenceField(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    DescribeReference(Tree(context), command.name, command.klass, command.metaFlags);
}

void DescribeReferenceArray(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    TypeTreeTransfer& transfer = Tree(context);
    transfer.BeginField(command.name, COMMON_STRING(vector), nullptr, command.metaFlags);
    transfer.BeginArray(COMMON_STRING(Array), COMMON_STRING(Array), nullptr, 0);
    DescribeReference(transfer, COMMON_STRING(data), command.valueClass, 0);
    transfer.EndFieldVariableSize();
    transfer.EndField();
}

void DescribeNested(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    const ScriptFieldCommand* first = nullptr;
    const ScriptFieldCommand* end = nullptr;
    TakeNestedCommands(command, context, first, end);
    ScriptFieldContext nested = NestedValueContext(command, context, true);
    TypeTreeTransfer& transfer = Tree(context);
    transfer.BeginField(command.name, command.klass->name, AddressOf(command, context), command.metaFlags);
    RunScriptFieldCommands(first, end, nested);
    transfer.EndField();
}

void DescribeNestedArray(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    const ScriptFieldCommand* first = nullptr;
    const ScriptFieldCommand* end = nullptr;
    TakeNestedCommands(command, context, first, end);
    const char* elementName = command.elementClassName != nullptr ? command.elementClassName : "Generic Mono";
    TypeTreeTransfer& transfer = Tree(context);
    transfer.BeginField(command.name, elementName, nullptr, command.metaFlags);
    transfer.BeginArray(COMMON_STRING(Array), COMMON_STRING(Array), nullptr, 0);
    transfer.BeginField(COMMON_STRING(data), elementName, nullptr, 0);
    // One element shape, described without an element.
    ScriptFieldContext element = context;
    element.isObject = 0;
    element.data = nullptr;
    element.klass = command.valueClass;
    element.displacement = -1;
    element.collection = nullptr;
    RunScriptFieldCommands(first, end, element);
    transfer.EndField();
    transfer.EndFieldVariableSize();
    transfer.EndField();
}

void DescribeCollectionField(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    RunScriptCollectionHandler(command, context, false, false);
}

void NoCallback(const ScriptFieldDescriptor&, ScriptFieldContext&) {}

template<int... I>
void FillTable(ScriptFieldHandlerTable& table, std::integer_sequence<int, I...>)
{
    ScriptFieldTypeHandlers handlers[kHandledTypeCount] = {ScriptFieldTypeHandlers{
        &DescribeSingle<ScriptFieldHandledType(I)>, &DescribeCollection<ScriptFieldHandledType(I)>,
        &DescribeCollection<ScriptFieldHandledType(I)>}...};
    // Curves and gradients need their scripting wrappers, which this build
    // lacks; rect offsets are objects, never fixed buffers.
    for (ScriptFieldHandledType type : {kHandledAnimationCurve, kHandledGradient})
        handlers[type] = {};
    handlers[kHandledRectOffset].fixedBuffer = nullptr;
    FillScriptFieldHandlerEntries(table, handlers);
    table.invokeCallbackHandler = &NoCallback;
    table.collectionHandler = &DescribeCollectionField;
    table.nestedEntry = {};
    table.nestedEntry.single = &DescribeNested;
    table.nestedEntry.array = &DescribeNestedArray;
    table.objectReferenceEntry = {};
    table.objectReferenceEntry.klass = GetCoreScriptingClasses().Object;
    table.objectReferenceEntry.single = &DescribeReferenceField;
    table.objectReferenceEntry.array = &DescribeReferenceArray;
    table.objectReferenceEntry.referencePass = 1;
}
} // namespace

void FillTypeTreeScriptFieldTable(ScriptFieldHandlerTable& table)
{
    FillTable(table, std::make_integer_sequence<int, kHandledTypeCount>());
}
