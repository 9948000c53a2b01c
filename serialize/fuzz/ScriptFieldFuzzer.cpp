// Any bytes as the stored fields of a script object (the first byte picks
// the reader and the byte order): read as a stream, by name through the
// class's own type tree, or as JSON text into the object. Nothing may crash, hang, leak or allocate what the
// bytes cannot hold.
#include <cstddef>
#include <cstdint>

#include "Modules/JSONSerialize/JsonSerialization.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "serialize/MemoryCacheReader.h"
#include "serialize/SafeReadTransfer.h"
#include "serialize/ScriptFieldCommands.h"
#include "serialize/ScriptFieldHandlerTables.h"
#include "serialize/StreamReadTransfer.h"
#include "serialize/TransferOptions.h"
#include "serialize/TypeTree.h"
#include "serialize/TypeTreeTransfer.h"

namespace fuzzscripts
{
class EngineObject : public sys::Object
{
    BRUME_SCRIPT_CLASS(EngineObject, sys::Object)
public:
    void* m_CachedPtr = nullptr;
};
struct Point
{
    int32_t a = 0;
    float b = 0;
};
class Node : public sys::Object
{
    BRUME_SCRIPT_CLASS(Node, sys::Object)
public:
    int32_t value = 0;
    sys::Ref<sys::String> name;
    sys::Ref<sys::List> children; // List<Node>: nested until the depth limit
};
class Fields : public sys::Object
{
    BRUME_SCRIPT_CLASS(Fields, sys::Object)
public:
    int32_t number = 0;
    sys::Ref<sys::String> text;
    sys::Ref<sys::Array> ints;   // int[]
    sys::Ref<sys::List> floats;  // List<float>
    sys::Ref<sys::Array> nodes;  // Node[]
    Point point;
    sys::Ref<EngineObject> target;
    sys::Ref<sys::Array> targets; // Object[]
    bool flag = false;
    int16_t shortValue = 0;
    double real = 0;
};
} // namespace fuzzscripts
BRUME_SCRIPT_VALUE_TYPE(fuzzscripts::Point)

using namespace fuzzscripts;
BRUME_SCRIPT_CLASS_IMPL(EngineObject, "BrumeEngine.CoreModule.dll", "BrumeEngine", [](sys::ClassBuilder<EngineObject>& c) {
    c.Name("Object").Field("m_CachedPtr", &EngineObject::m_CachedPtr, sys::kFieldPrivate);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(fuzzscripts::Point, "Game.dll", "", [](sys::ClassBuilder<fuzzscripts::Point>& c) {
    c.Flags(sys::kClassSerializable).Field("a", &Point::a).Field("b", &Point::b);
})
BRUME_SCRIPT_CLASS_IMPL(Node, "Game.dll", "", [](sys::ClassBuilder<Node>& c) {
    c.Flags(sys::kClassSerializable)
        .Field("value", &Node::value)
        .Field("name", &Node::name)
        .Field("children", &Node::children, &sys::List::ClassOf(Node::StaticClass())->byValue);
})
BRUME_SCRIPT_CLASS_IMPL(Fields, "Game.dll", "", [](sys::ClassBuilder<Fields>& c) {
    c.Field("number", &Fields::number)
        .Field("text", &Fields::text)
        .Field("ints", &Fields::ints, &sys::Array::ClassOf(sys::ValueClass<int32_t>::Get())->byValue)
        .Field("floats", &Fields::floats, &sys::List::ClassOf(sys::ValueClass<float>::Get())->byValue)
        .Field("nodes", &Fields::nodes, &sys::Array::ClassOf(Node::StaticClass())->byValue)
        .Field("point", &Fields::point)
        .Field("target", &Fields::target)
        .Field("targets", &Fields::targets, &sys::Array::ClassOf(EngineObject::StaticClass())->byValue)
        .Field("flag", &Fields::flag)
        .Field("shortValue", &Fields::shortValue)
        .Field("real", &Fields::real);
})

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemory();
    VirtualFileSystem::Create();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    LogCapture quiet;
    MonoManager* manager = static_cast<MonoManager*>(
        Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(), 0, kMemBaseObject, kCreateObjectDefault));
    dynamic_array<core::string> names;
    names.push_back(core::string("BrumeEngine.CoreModule.dll"));
    names.push_back(core::string("Game.dll"));
    dynamic_array<int32_t> types;
    types.push_back(2);
    types.push_back(0);
    manager->SetAssemblies(names, types);
    manager->AfterLoad(kAfterLoadDefault);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    LogCapture quiet;
    {
        sys::Ref<Fields> fields(static_cast<Fields*>(NewScriptObjectConstructed(Fields::StaticClass())));
        MemoryCacheReader cache(bytes);
        if ((mode & 8) != 0)
        {
            core::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            ScriptingExceptionPtr exception = nullptr;
            JsonSerialization::JsonToObject(text, (mode & 1) != 0 ? fields.Get() : nullptr,
                                            (mode & 1) != 0 ? nullptr : Fields::StaticClass(), &exception);
        }
        else if ((mode & 1) == 0)
        {
            StreamReadTransfer transfer((mode & 4) != 0 ? TransferOptions::PersistentReferences : 0u);
            transfer.GetReader().InitRead(cache, 0, bytes.size());
            TransferScriptObject(transfer, fields.Get(), Fields::StaticClass(), nullptr);
            transfer.GetReader().EndRead();
        }
        else
        {
            TypeTree tree;
            TypeTreeTransfer describe(tree, 0, nullptr, 0);
            describe.BeginField("Base", "Fields", nullptr, 0);
            TransferScriptObject(describe, fields.Get(), Fields::StaticClass(), nullptr);
            describe.EndField();
            SafeReadTransfer transfer;
            const uint32_t options = (mode & 2) != 0 ? TransferOptions::SwapEndianness : 0u;
            transfer.Begin(tree, 0, int64_t(bytes.size()), options, kMemTempAlloc).InitRead(cache, 0, bytes.size());
            transfer.BeginField("Base", "Fields", nullptr, SafeReadTransfer::kIgnoreTypeName);
            TransferScriptObject(transfer, fields.Get(), Fields::StaticClass(), nullptr);
            transfer.EndField();
            transfer.GetReader().EndRead();
        }
    }
    sys::RuntimeCollectPending();
    return 0;
}
