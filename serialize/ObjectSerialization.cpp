#include "serialize/ObjectSerialization.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Scripting.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "serialize/MemoryCacheReader.h"
#include "serialize/MemoryCacheWriter.h"
#include "serialize/StreamReadTransfer.h"
#include "serialize/StreamWriteTransfer.h"
#include "serialize/TypeTreeTransfer.h"

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t options)
{
    tree.Reset();
    TypeTreeTransfer transfer(tree, options, &object, object.GetTypeRecord()->size);
    // Fields of a script component's instance get offsets into the instance.
    if (object.IsScriptBehaviour())
    {
        if (ScriptingObjectPtr instance = static_cast<MonoBehaviour&>(object).GetInstance())
            transfer.SetScriptInstance(instance, ScriptingObjectGetClass(instance)->instanceSize);
    }
    object.TransferTypeTree(transfer);
}

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& data, uint32_t options)
{
    data.clear_dealloc();
    MemoryCacheWriter cache(data);
    StreamWriteTransfer transfer(options, StreamWriteTransfer::kRunningPlatform);
    BlockStreamWriter& writer = transfer.GetWriter();
    writer.InitWrite(cache);
    object.TransferWrite(transfer);
    uint64_t written = writer.GetPosition();
    if (!writer.EndWrite() || written != data.size())
        LOG_ERROR("Error while writing serialized data.");
}

void ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& data, uint32_t options)
{
    MemoryCacheReader cache(data);
    StreamReadTransfer transfer(options, object.GetMemoryLabel());
    BlockStreamReader& reader = transfer.GetReader();
    reader.InitRead(cache, 0, data.size());
    object.TransferRead(transfer);
    if (reader.EndRead() > data.size())
        LOG_ERROR("Error while reading serialized data.");
}

void CopySerialized(Object& source, Object& destination)
{
    if (source.GetRuntimeTypeIndex() != destination.GetRuntimeTypeIndex())
    {
        LOG_ERROR("Source and Destination Types do not match");
        return;
    }
    if (source.HasScriptDefinedFields())
    {
        TypeTree sourceTree(kMemTempAlloc), destinationTree(kMemTempAlloc);
        GenerateTypeTree(source, sourceTree, TransferOptions::InMemoryCopy);
        GenerateTypeTree(destination, destinationTree, TransferOptions::InMemoryCopy);
        if (!TypeTree::IsEqual(sourceTree.Root(), destinationTree.Root()))
        {
            LOG_ERROR("Source and Destination Types do not match");
            return;
        }
    }
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(source, data, TransferOptions::InMemoryCopy);
    ReadObjectFromVector(destination, data, TransferOptions::InMemoryCopy);
    destination.CheckConsistency();
    destination.AfterLoad(kAfterLoadDefault);
}
