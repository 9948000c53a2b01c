// The reference kind of script fields: every engine object reference a script
// object holds passes through the transfer's functor; in write-back mode the
// fields take the functor's answers.
#include <utility>

#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "serialize/RemapTransfer.h"
#include "serialize/ScriptFieldHandlerTables.h"
#include "serialize/TransferOptions.h"

namespace
{
RemapTransfer& Remap(ScriptFieldContext& context)
{
    return context.Transfer<RemapTransfer>();
}

// Pushes the command's meta flags (when any) around the visits.
struct FlagScope
{
    FlagScope(RemapTransfer& transfer, uint32_t flags) : m_Transfer(transfer), m_Pushed(flags != 0)
    {
        if (m_Pushed)
            m_Transfer.MetaFlags().Push(flags);
    }
    ~FlagScope()
    {
        if (m_Pushed)
            m_Transfer.MetaFlags().Pop();
    }
    RemapTransfer& m_Transfer;
    bool m_Pushed;
};

ScriptingObjectPtr WrapperOfClass(int32_t instanceID, ScriptingClassPtr klass, uint32_t options)
{
    return ScriptReferenceOfClass(ScriptingWrapperForInstanceId(instanceID, options), klass);
}

void RemapReference(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    RemapTransfer& transfer = Remap(context);
    void* slot = context.FieldAddress(command);
    int32_t instanceID = ScriptReferenceInstanceId(LoadScriptReference(slot));
    {
        FlagScope flags(transfer, command.metaFlags);
        transfer.VisitReference(instanceID);
    }
    // Stored again also when only collecting: a destroyed target becomes null.
    StoreScriptReference(slot, WrapperOfClass(instanceID, command.klass, transfer.GetOptions()));
}

void RemapReferenceArray(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    RemapTransfer& transfer = Remap(context);
    ScriptCollectionPair& pair = *context.collection;
    const int32_t count = pair.array != nullptr && pair.count > 0 ? pair.count : 0;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        ids[i] = ScriptReferenceInstanceId(pair.array->GetRef(uintptr_t(i)));
    {
        FlagScope flags(transfer, command.metaFlags);
        for (int32_t& id : ids)
            transfer.VisitReference(id);
    }
    ResizeManagedArray(pair, command.valueClass, count);
    for (int32_t i = 0; i < count && pair.array != nullptr; ++i)
        pair.array->SetRef(uintptr_t(i), WrapperOfClass(ids[i], command.valueClass, transfer.GetOptions()));
}

void RemapNested(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    const ScriptFieldCommand* first = nullptr;
    const ScriptFieldCommand* end = nullptr;
    TakeNestedCommands(command, context, first, end);
    ScriptFieldContext nested = NestedValueContext(command, context, true);
    FlagScope flags(Remap(context), command.metaFlags);
    if (nested.data != nullptr)
        RunScriptFieldCommands(first, end, nested);
}

void RemapNestedArray(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    const ScriptFieldCommand* first = nullptr;
    const ScriptFieldCommand* end = nullptr;
    TakeNestedCommands(command, context, first, end);
    FlagScope flags(Remap(context), command.metaFlags);
    RunNestedArrayElements(command, context, first, end);
}

void RemapCollection(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    RunScriptCollectionHandler(command, context, Remap(context).IsWriteBack(), true);
}

void RemapCallback(const ScriptFieldDescriptor& command, ScriptFieldContext& context)
{
    RemapTransfer& transfer = Remap(context);
    if (transfer.HasOption(TransferOptions::NoScriptCallbacks))
        return;
    if (command.afterDeserialize && !transfer.IsWriteBack())
        return;
    InvokeScriptFieldCallback(command, context);
}

// Values without references: nothing to visit.
void Nothing(const ScriptFieldDescriptor&, ScriptFieldContext&) {}
} // namespace

void FillRemapScriptFieldTable(ScriptFieldHandlerTable& table)
{
    ScriptFieldTypeHandlers handlers[kHandledTypeCount];
    for (ScriptFieldTypeHandlers& entry : handlers)
        entry = {&Nothing, &Nothing, &Nothing};
    FillScriptFieldHandlerEntries(table, handlers);
    table.invokeCallbackHandler = &RemapCallback;
    table.collectionHandler = &RemapCollection;
    table.nestedEntry = {};
    table.nestedEntry.single = &RemapNested;
    table.nestedEntry.array = &RemapNestedArray;
    table.objectReferenceEntry = {};
    table.objectReferenceEntry.klass = GetCoreScriptingClasses().Object;
    table.objectReferenceEntry.single = &RemapReference;
    table.objectReferenceEntry.array = &RemapReferenceArray;
    table.objectReferenceEntry.referencePass = 1;
}
