// Serialized fields of script classes: which fields get commands, and the
// streamed write and read of a script object's fields.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Modules/JSONSerialize/JsonSerialization.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/tests/ScriptComponentFixture.h"
#include "Runtime/Mono/tests/ScriptFieldTestClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "serialize/MemoryCacheReader.h"
#include "serialize/MemoryCacheWriter.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/RemapTransfer.h"
#include "serialize/SafeReadTransfer.h"
#include "serialize/SerializedFieldRenames.h"
#include "serialize/ScriptFieldCommands.h"
#include "serialize/ScriptFieldHandlerTables.h"
#include "serialize/StreamReadTransfer.h"
#include "serialize/StreamWriteTransfer.h"
#include "serialize/TransferMetaFlags.h"
#include "serialize/TransferOptions.h"
#include "serialize/TypeTree.h"
#include "serialize/TypeTreeTransfer.h"
#include "serialize/MathSerializeTraits.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace sftests;

namespace
{
std::vector<std::string> CommandNames(sys::ScriptClass* klass, ScriptFieldCommandKey key = {1, 0})
{
    ScriptFieldCommandList list;
    ScriptFieldBuildArguments arguments;
    arguments.klass = klass;
    arguments.core = &GetCoreScriptingClasses();
    arguments.key = key;
    arguments.table = GetFieldHandlerTable(1);
    BuildScriptFieldCommands(arguments, list, false, nullptr);
    std::vector<std::string> names;
    for (const ScriptFieldCommand& command : list.commands)
    {
        if (command.data.method != nullptr)
            names.push_back(command.data.beforeSerialize ? "<before>" : "<after>");
        else
            names.push_back(command.data.name);
    }
    return names;
}

dynamic_array<uint8_t> WriteFields(sys::Object* object, uint32_t options = 0)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cache(bytes);
    StreamWriteTransfer transfer(options);
    transfer.GetWriter().InitWrite(cache);
    TransferScriptObject(transfer, object, object->GetClass(), nullptr);
    transfer.GetWriter().EndWrite();
    return bytes;
}

// True when the read stayed inside the bytes.
bool ReadFields(sys::Object* object, const dynamic_array<uint8_t>& bytes, uint32_t options = 0)
{
    MemoryCacheReader cache(bytes);
    StreamReadTransfer transfer(options);
    transfer.GetReader().InitRead(cache, 0, bytes.size());
    TransferScriptObject(transfer, object, object->GetClass(), nullptr);
    transfer.GetReader().EndRead();
    return !transfer.GetReader().HasFailed();
}

template<class T>
sys::Ref<T> Make()
{
    return sys::Ref<T>(static_cast<T*>(NewScriptObjectConstructed(T::StaticClass())));
}

template<class V>
sys::Array* ArrayOf(std::initializer_list<V> values)
{
    sys::Array* array = sys::Array::New(sys::ValueClass<V>::Get(), values.size());
    std::memcpy(array->Data(), values.begin(), values.size() * sizeof(V));
    return array;
}

std::string Text(sys::String* string)
{
    core::string text = ScriptingStringToCore(string);
    return std::string(text.c_str(), text.size());
}

class ScriptFields : public sctests::ScriptWorld
{
};
} // namespace

TEST_F(ScriptFields, SelectionFollowsAccessAttributesAndShapes)
{
    LogCapture log;
    // Nested values are followed by their own fields.
    const std::vector<std::string> expected = {"publicInt", "serializedPrivate", "self", "engineSelf", "point", "a",
                                               "b", "exposed", "id", "serializable", "value"};
    EXPECT_EQ(CommandNames(Selection::StaticClass()), expected);
    // The 64-bit enum is reported once per list built.
    EXPECT_EQ(log.Count("Unsupported enum type 'LongEnum' used for field 'longEnum' in class 'Selection'"), 1u);
    // A class with SerializePrivateVariables keeps its private fields.
    EXPECT_EQ(CommandNames(PrivateVariables::StaticClass()), std::vector<std::string>({"hidden"}));
    EXPECT_EQ(CommandNames(Inner::StaticClass()), std::vector<std::string>({"value"}));
    // A kind without a table (also past the registry) gives none.
    EXPECT_EQ(GetFieldHandlerTable(2), nullptr);
    EXPECT_EQ(GetFieldHandlerTable(200), nullptr);
}

TEST_F(ScriptFields, CallbacksStandAroundBaseThenOwnFields)
{
    EXPECT_EQ(CommandNames(Derived::StaticClass()),
              std::vector<std::string>({"<before>", "baseValue", "ownValue", "<after>"}));
}

TEST_F(ScriptFields, ReferenceOnlyListsKeepOnlyWhatCanHoldReferences)
{
    EXPECT_TRUE(CommandNames(sys::ValueClass<Point>::Get(), {1, 1}).empty());
    EXPECT_EQ(CommandNames(Selection::StaticClass(), {1, 1}), std::vector<std::string>({"self", "engineSelf"}));
    EXPECT_EQ(CommandNames(WithReference::StaticClass(), {1, 1}), std::vector<std::string>({"target"}));
}

TEST_F(ScriptFields, DepthWarningIsLoggedOnceNamingTheChain)
{
    LogCapture log;
    EXPECT_FALSE(CommandNames(TreeNode::StaticClass()).empty());
    ASSERT_EQ(log.Count(), 1u);
    const std::string message = log.Messages()[0];
    EXPECT_NE(message.find("Serialization depth limit 7 exceeded at 'TreeNode.children'"), std::string::npos);
    EXPECT_NE(message.find("8: TreeNode.children\n7: TreeNode.children\n"), std::string::npos);
    EXPECT_NE(message.find("1: TreeNode.children\n"), std::string::npos);
}

TEST_F(ScriptFields, StreamedLayoutOfBoolIntShortsAndMatrix)
{
    sys::Ref<Layout> layout = Make<Layout>();
    layout->flag = true;
    layout->number = 0x01020304;
    layout->shorts = ArrayOf<int16_t>({1, 2, 3});
    for (int i = 0; i < 16; ++i)
        layout->matrix.m[i] = float(i);
    dynamic_array<uint8_t> bytes = WriteFields(layout.Get());
    ASSERT_EQ(bytes.size(), 4u + 4u + 4u + 8u + 64u);
    const uint8_t head[] = {1, 0, 0, 0, 4, 3, 2, 1, 3, 0, 0, 0, 1, 0, 2, 0, 3, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data(), head, sizeof(head)), 0);
    // Rows are stored one after another; memory holds columns.
    float rows[16];
    std::memcpy(rows, bytes.data() + 20, sizeof(rows));
    EXPECT_EQ(rows[0], 0.0f);
    EXPECT_EQ(rows[1], 4.0f);
    EXPECT_EQ(rows[4], 1.0f);

    sys::Ref<Layout> copy = Make<Layout>();
    ASSERT_TRUE(ReadFields(copy.Get(), bytes));
    EXPECT_TRUE(copy->flag);
    EXPECT_EQ(copy->number, 0x01020304);
    ASSERT_NE(copy->shorts.Get(), nullptr);
    EXPECT_EQ(copy->shorts->Length(), 3u);
    EXPECT_EQ(static_cast<int16_t*>(copy->shorts->Data())[2], 3);
    EXPECT_EQ(std::memcmp(copy->matrix.m, layout->matrix.m, sizeof(layout->matrix.m)), 0);
}

TEST_F(ScriptFields, WriteThenReadRestoresEveryHandledShape)
{
    GameObject* go = MakeObject("target");
    sys::Ref<Everything> source = Make<Everything>();
    source->b = true;
    source->i8 = -5;
    source->u8 = 200;
    source->i16 = -300;
    source->u16 = 60000;
    source->ch = u'Z';
    source->i32 = -7;
    source->u32 = 4000000000u;
    source->i64 = -9000000000LL;
    source->u64 = 18000000000000000000ull;
    source->f = 1.5f;
    source->d = 2.25;
    source->text = sys::String::NewUTF8("héllo");
    source->position = {1, 2, 3};
    source->tint = {9, 8, 7, 6};
    source->ints = ArrayOf<int32_t>({4, 5, 6});
    source->floats = sys::New<sys::List>();
    source->floats->m_Items = ArrayOf<float>({0.5f, 0.25f, 9.0f});
    source->floats->m_Size = 2;
    source->names = sys::Array::New(sys::String::StaticClass(), 2);
    source->names->SetRef(0, sys::String::NewUTF8("a"));
    source->point = {11, 12.5f};
    source->holder.values.FixedElementField[0] = 1;
    source->holder.values.FixedElementField[3] = 4;
    source->inner = Make<Inner>();
    source->inner->value = 42;
    source->inners = sys::Array::New(Inner::StaticClass(), 2); // both null: written as defaults
    source->target = static_cast<GameObjectWrapper*>(ScriptingWrapperForObject(go));
    source->targets = sys::Array::New(GameObjectWrapper::StaticClass(), 2);
    source->targets->SetRef(1, ScriptingWrapperForObject(go));

    dynamic_array<uint8_t> bytes = WriteFields(source.Get());
    // Null elements of a nested-class array were filled while writing.
    ASSERT_NE(source->inners->GetRef(0), nullptr);

    sys::Ref<Everything> copy = Make<Everything>();
    ASSERT_TRUE(ReadFields(copy.Get(), bytes));
    EXPECT_TRUE(copy->b);
    EXPECT_EQ(copy->i8, -5);
    EXPECT_EQ(copy->u8, 200);
    EXPECT_EQ(copy->i16, -300);
    EXPECT_EQ(copy->u16, 60000);
    EXPECT_EQ(copy->ch, u'Z');
    EXPECT_EQ(copy->i32, -7);
    EXPECT_EQ(copy->u32, 4000000000u);
    EXPECT_EQ(copy->i64, -9000000000LL);
    EXPECT_EQ(copy->u64, 18000000000000000000ull);
    EXPECT_EQ(copy->f, 1.5f);
    EXPECT_EQ(copy->d, 2.25);
    EXPECT_EQ(Text(copy->text.Get()), "héllo");
    EXPECT_EQ(copy->position.z, 3.0f);
    EXPECT_EQ(copy->tint.a, 6);
    ASSERT_NE(copy->ints.Get(), nullptr);
    EXPECT_EQ(static_cast<int32_t*>(copy->ints->Data())[2], 6);
    // A list keeps its count, not its capacity.
    ASSERT_NE(copy->floats.Get(), nullptr);
    EXPECT_EQ(copy->floats->m_Size, 2);
    EXPECT_EQ(static_cast<float*>(copy->floats->m_Items->Data())[1], 0.25f);
    ASSERT_NE(copy->names.Get(), nullptr);
    EXPECT_EQ(Text(static_cast<sys::String*>(copy->names->GetRef(0))), "a");
    EXPECT_EQ(Text(static_cast<sys::String*>(copy->names->GetRef(1))), ""); // null wrote as empty
    EXPECT_EQ(copy->point.a, 11);
    EXPECT_EQ(copy->point.b, 12.5f);
    EXPECT_EQ(copy->holder.values.FixedElementField[3], 4);
    ASSERT_NE(copy->inner.Get(), nullptr);
    EXPECT_EQ(copy->inner->value, 42);
    ASSERT_NE(copy->inners.Get(), nullptr);
    EXPECT_EQ(copy->inners->Length(), 2u);
    EXPECT_NE(copy->inners->GetRef(1), nullptr);
    EXPECT_EQ(copy->target.Get(), source->target.Get());
    ASSERT_NE(copy->targets.Get(), nullptr);
    EXPECT_EQ(copy->targets->GetRef(0), nullptr);
    EXPECT_EQ(copy->targets->GetRef(1), source->target.Get());
}

TEST_F(ScriptFields, NullCollectionsAndStringsWriteEmptyAndReadBackEmpty)
{
    sys::Ref<Everything> source = Make<Everything>();
    dynamic_array<uint8_t> bytes = WriteFields(source.Get());
    EXPECT_EQ(source->ints.Get(), nullptr);
    EXPECT_EQ(source->floats.Get(), nullptr);
    EXPECT_EQ(source->text.Get(), nullptr);
    sys::Ref<Everything> copy = Make<Everything>();
    ASSERT_TRUE(ReadFields(copy.Get(), bytes));
    ASSERT_NE(copy->ints.Get(), nullptr);
    EXPECT_EQ(copy->ints->Length(), 0u);
    ASSERT_NE(copy->floats.Get(), nullptr);
    EXPECT_EQ(copy->floats->m_Size, 0);
    ASSERT_NE(copy->text.Get(), nullptr);
    EXPECT_EQ(copy->text->Length(), 0);
}

TEST_F(ScriptFields, FixedBuffersKeepTheirCapacity)
{
    // A stored buffer of 6 fills 4 and drops 2; one of 2 leaves the rest.
    for (int32_t stored : {6, 2})
    {
        sys::Ref<BufferOwner> owner = Make<BufferOwner>();
        for (int i = 0; i < 4; ++i)
            owner->holder.values.FixedElementField[i] = -1;
        dynamic_array<uint8_t> bytes;
        auto put = [&](int32_t value) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
            bytes.insert(bytes.end(), p, p + 4);
        };
        put(stored);
        for (int32_t i = 0; i < stored; ++i)
            put(10 + i);
        put(77); // the field after the buffer
        ASSERT_TRUE(ReadFields(owner.Get(), bytes)) << stored;
        EXPECT_EQ(owner->holder.values.FixedElementField[1], 11);
        EXPECT_EQ(owner->holder.values.FixedElementField[3], stored == 6 ? 13 : -1);
        EXPECT_EQ(owner->after, 77);
    }
}

TEST_F(ScriptFields, HostileCountsFailWithoutAllocating)
{
    struct Case
    {
        int32_t count;
        const char* what;
    };
    for (const Case& c : {Case{-1, "negative"}, Case{0x7fffffff, "huge"}, Case{3, "short"}})
    {
        LogCapture log;
        sys::Ref<Layout> layout = Make<Layout>();
        // flag, number, then the Int16 array's count with too few bytes.
        dynamic_array<uint8_t> bytes(12, 0);
        std::memcpy(bytes.data() + 8, &c.count, 4);
        EXPECT_FALSE(ReadFields(layout.Get(), bytes)) << c.what;
        EXPECT_EQ(layout->shorts.Get(), nullptr) << c.what;
    }
    // A string length beyond the data gives an empty string, never a huge one.
    LogCapture log;
    sys::Ref<Everything> everything = Make<Everything>();
    dynamic_array<uint8_t> bytes(64, 0);
    const int32_t huge = 0x40000000;
    std::memcpy(bytes.data() + 56, &huge, 4); // text's length (after the twelve numbers)
    EXPECT_FALSE(ReadFields(everything.Get(), bytes));
}

TEST_F(ScriptFields, ReferenceOfAnotherClassReadsAsNull)
{
    GameObject* go = MakeObject("holder");
    sys::Ref<WithReference> source = Make<WithReference>();
    source->target = static_cast<GameObjectWrapper*>(ScriptingWrapperForObject(go));
    dynamic_array<uint8_t> bytes = WriteFields(source.Get());
    // The same bytes read into a field typed with another engine class.
    sys::Ref<WrongReference> wrong = Make<WrongReference>();
    ASSERT_TRUE(ReadFields(wrong.Get(), bytes));
    EXPECT_EQ(wrong->target.Get(), nullptr);
    sys::Ref<WithReference> right = Make<WithReference>();
    ASSERT_TRUE(ReadFields(right.Get(), bytes));
    EXPECT_EQ(right->target.Get(), source->target.Get());
}

TEST_F(ScriptFields, CallbacksRunAroundTheirOwnFieldsUnlessSuppressed)
{
    sctests::Log().clear();
    sys::Ref<CallbackOwner> owner = Make<CallbackOwner>();
    dynamic_array<uint8_t> bytes = WriteFields(owner.Get());
    EXPECT_EQ(sctests::Log(), std::vector<std::string>({"owner:OnBeforeSerialize", "nested:OnBeforeSerialize"}));
    sctests::Log().clear();
    ASSERT_TRUE(ReadFields(owner.Get(), bytes));
    // The nested value's callback runs after its fields, before the owner's.
    EXPECT_EQ(sctests::Log(), std::vector<std::string>({"nested:OnAfterDeserialize", "owner:OnAfterDeserialize"}));
    sctests::Log().clear();
    ASSERT_TRUE(ReadFields(owner.Get(), bytes, TransferOptions::NoScriptCallbacks));
    WriteFields(owner.Get(), TransferOptions::NoScriptCallbacks);
    EXPECT_TRUE(sctests::Log().empty());
}

TEST_F(ScriptFields, ScriptComponentsKeepTheirFieldsThroughCopies)
{
    GameObject* go = MakeObject("scripted");
    MonoBehaviour* behaviour = AddScript(*go, Layout::StaticClass());
    ASSERT_NE(behaviour, nullptr);
    Layout* script = static_cast<Layout*>(behaviour->GetInstance());
    script->number = 1234;
    script->shorts = ArrayOf<int16_t>({7});
    GameObject* copy = static_cast<GameObject*>(CloneObject(*go));
    ASSERT_NE(copy, nullptr);
    m_Objects.push_back(copy->GetInstanceID());
    MonoBehaviour* copied = copy->QueryComponent<MonoBehaviour>();
    ASSERT_NE(copied, nullptr);
    Layout* copiedScript = static_cast<Layout*>(copied->GetInstance());
    ASSERT_NE(copiedScript, nullptr);
    EXPECT_NE(copiedScript, script);
    EXPECT_EQ(copiedScript->number, 1234);
    ASSERT_NE(copiedScript->shorts.Get(), nullptr);
    EXPECT_EQ(static_cast<int16_t*>(copiedScript->shorts->Data())[0], 7);
}

// --- type trees ----------------------------------------------------------------------------------

namespace
{
// The tree of a script object's fields under a "Base" root.
void ScriptTree(sys::Object* object, TypeTree& tree)
{
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.BeginField("Base", "Script", nullptr, 0);
    TransferScriptObject(transfer, object, object->GetClass(), nullptr);
    transfer.EndField();
}

TypeTreeIterator Child(const TypeTree& tree, const char* name)
{
    for (TypeTreeIterator it = tree.Root().FirstChild(); !it.IsNull(); it = it.Next())
        if (std::strcmp(it.Name(), name) == 0)
            return it;
    return TypeTreeIterator();
}
} // namespace

TEST_F(ScriptFields, TypeTreeOfAVector3MatchesANativeVector3f)
{
    sys::Ref<OnlyVector> script = Make<OnlyVector>();
    TypeTree scriptTree;
    ScriptTree(script.Get(), scriptTree);
    TypeTree nativeTree;
    TypeTreeTransfer transfer(nativeTree, 0, nullptr, 0);
    transfer.BeginField("Base", "Script", nullptr, 0);
    Vector3f position;
    transfer.Transfer(position, "position");
    transfer.EndField();
    EXPECT_TRUE(TypeTree::IsEqual(scriptTree.Root(), nativeTree.Root()));
    EXPECT_EQ(scriptTree.GetNode(Child(scriptTree, "position").GetIndex()).metaFlags,
              nativeTree.GetNode(Child(nativeTree, "position").GetIndex()).metaFlags);
}

TEST_F(ScriptFields, TypeTreeShapesOfColoursReferencesAndLists)
{
    sys::Ref<Shapes> shapes = Make<Shapes>();
    TypeTree tree;
    ScriptTree(shapes.Get(), tree);
    TypeTreeIterator color = Child(tree, "color");
    TypeTreeIterator tint = Child(tree, "tint");
    ASSERT_FALSE(color.IsNull());
    ASSERT_FALSE(tint.IsNull());
    EXPECT_STREQ(color.Type(), "ColorRGBA");
    EXPECT_EQ(color.GetNode().version, 1);
    EXPECT_STREQ(color.FirstChild().Name(), "r");
    EXPECT_STREQ(tint.Type(), "ColorRGBA");
    EXPECT_EQ(tint.GetNode().version, 2);
    EXPECT_STREQ(tint.FirstChild().Name(), "rgba");
    EXPECT_STREQ(Child(tree, "target").Type(), "PPtr<$GameObject>");
    EXPECT_STREQ(Child(tree, "target").FirstChild().Name(), "m_FileID");
    // A class name past 120 characters is kept whole.
    EXPECT_EQ(std::string(Child(tree, "far").Type()), std::string("PPtr<$") + kLongClassName + ">");
    EXPECT_STREQ(Child(tree, "numbers").Type(), "vector");

    // An empty list and a long one give the same tree.
    shapes->numbers = sys::New<sys::List>();
    shapes->numbers->m_Items = sys::Array::New(sys::ValueClass<int32_t>::Get(), 1000);
    shapes->numbers->m_Size = 1000;
    TypeTree longTree;
    ScriptTree(shapes.Get(), longTree);
    EXPECT_TRUE(TypeTree::IsEqual(tree.Root(), longTree.Root()));
}

TEST_F(ScriptFields, TypeTreesOfScriptComponentsGiveOffsetsInsideTheInstance)
{
    GameObject* go = MakeObject("scripted");
    MonoBehaviour* behaviour = AddScript(*go, Layout::StaticClass());
    ASSERT_NE(behaviour, nullptr);
    TypeTree tree;
    GenerateTypeTree(*behaviour, tree, 0);
    TypeTreeIterator number = Child(tree, "number");
    ASSERT_FALSE(number.IsNull());
    EXPECT_EQ(number.ByteOffset(), int32_t(kScriptByteOffsetBit | offsetof(Layout, number)));
    TypeTreeIterator flag = Child(tree, "flag");
    ASSERT_FALSE(flag.IsNull());
    EXPECT_STREQ(flag.Type(), "UInt8");
    EXPECT_EQ(flag.GetNode().metaFlags & (0x100 | TransferMetaFlags::AlignAfter), 0x100u | TransferMetaFlags::AlignAfter);
}

// --- reference remapping ---------------------------------------------------------------------------

namespace
{
struct RecordingFunctor : GenerateIDFunctor
{
    std::vector<int32_t> seen;
    std::map<int32_t, int32_t> mapping;
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        auto it = mapping.find(instanceID);
        return it != mapping.end() ? it->second : instanceID;
    }
};

void RemapFields(sys::Object* object, RecordingFunctor& functor, bool writeBack)
{
    RemapTransfer transfer(0, writeBack);
    transfer.SetGenerateIDFunctor(&functor);
    TransferScriptObject(transfer, object, object->GetClass(), nullptr);
}
} // namespace

TEST_F(ScriptFields, RemapCollectsInFieldOrderAndRewritesWithWriteBack)
{
    GameObject* a = MakeObject("a");
    GameObject* b = MakeObject("b");
    GameObject* c = MakeObject("c");
    GameObject* gone = MakeObject("gone");
    auto wrap = [](GameObject* go) { return static_cast<GameObjectWrapper*>(ScriptingWrapperForObject(go)); };
    sys::Ref<RemapOwner> owner = Make<RemapOwner>();
    owner->first = wrap(a);
    owner->many = sys::Array::New(GameObjectWrapper::StaticClass(), 3);
    owner->many->SetRef(0, wrap(a));
    owner->many->SetRef(1, wrap(gone));
    owner->many->SetRef(2, wrap(c));
    DestroyObjectImmediate(gone);

    RecordingFunctor collect;
    RemapFields(owner.Get(), collect, false);
    // first, many[0..2] (destroyed as 0), nested.target (made), component.
    EXPECT_EQ(collect.seen, std::vector<int32_t>({a->GetInstanceID(), a->GetInstanceID(), 0, c->GetInstanceID(), 0, 0}));
    EXPECT_NE(owner->nested.Get(), nullptr);
    EXPECT_EQ(owner->empty.Get(), nullptr); // only write-back fills missing arrays
    EXPECT_EQ(owner->many->GetRef(1), nullptr);

    RecordingFunctor rewrite;
    rewrite.mapping[a->GetInstanceID()] = b->GetInstanceID();
    rewrite.mapping[c->GetInstanceID()] = 0;
    RemapFields(owner.Get(), rewrite, true);
    EXPECT_EQ(owner->first.Get(), wrap(b));
    EXPECT_EQ(owner->many->GetRef(0), wrap(b));
    EXPECT_EQ(owner->many->GetRef(2), nullptr);
    ASSERT_NE(owner->empty.Get(), nullptr);
    EXPECT_EQ(owner->empty->Length(), 0u);

    // An answer of another class than the field's leaves the field null.
    Transform* transform = a->QueryComponent<Transform>();
    ASSERT_NE(transform, nullptr);
    RecordingFunctor wrongClass;
    wrongClass.mapping[b->GetInstanceID()] = transform->GetInstanceID();
    RemapFields(owner.Get(), wrongClass, true);
    EXPECT_EQ(owner->first.Get(), nullptr);
    EXPECT_EQ(owner->many->GetRef(0), nullptr);
}

// --- reading by the stored type tree ------------------------------------------------------------------

namespace
{
bool SafeReadFields(sys::Object* object, const TypeTree& stored, const dynamic_array<uint8_t>& bytes,
                    uint32_t options = 0, const SerializedFieldRenames* renames = nullptr)
{
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    transfer.Begin(stored, 0, bytes.size(), options, kMemTempAlloc).InitRead(cache, 0, bytes.size());
    transfer.SetLocalRenames(renames);
    transfer.BeginField("Base", object->GetClass()->name, nullptr, SafeReadTransfer::kIgnoreTypeName);
    TransferScriptObject(transfer, object, object->GetClass(), nullptr);
    transfer.EndField();
    transfer.GetReader().EndRead();
    return !transfer.GetReader().HasFailed();
}
} // namespace

TEST_F(ScriptFields, StoredTreeReadFindsFieldsByNameAndKeepsTheMissingOnes)
{
    sys::Ref<StoredLayout> stored = Make<StoredLayout>();
    stored->extra = 99;
    stored->oldNumber = 1234;
    stored->flag = true;
    stored->shorts = ArrayOf<int16_t>({5, 6, 7});
    TypeTree tree;
    ScriptTree(stored.Get(), tree);
    dynamic_array<uint8_t> bytes = WriteFields(stored.Get());

    SerializedFieldRenames renames;
    renames.Insert("Layout", "oldNumber", "number");
    sys::Ref<Layout> running = Make<Layout>();
    running->matrix.m[5] = 7.0f;
    ASSERT_TRUE(SafeReadFields(running.Get(), tree, bytes, 0, &renames));
    EXPECT_EQ(running->number, 1234);
    EXPECT_TRUE(running->flag);
    ASSERT_NE(running->shorts.Get(), nullptr);
    ASSERT_EQ(running->shorts->Length(), 3u);
    EXPECT_EQ(static_cast<int16_t*>(running->shorts->Data())[2], 7);
    EXPECT_EQ(running->matrix.m[5], 7.0f); // not stored: kept

    // Without the rename the field keeps its value.
    sys::Ref<Layout> unrenamed = Make<Layout>();
    unrenamed->number = -3;
    ASSERT_TRUE(SafeReadFields(unrenamed.Get(), tree, bytes));
    EXPECT_EQ(unrenamed->number, -3);
}

TEST_F(ScriptFields, StoredTreeReadOfArraysOfNestedValues)
{
    // Elements of another fixed-size layout (a field more, in the middle).
    sys::Ref<StoredPoints> stored = Make<StoredPoints>();
    stored->points = sys::Array::New(sys::ValueClass<WidePoint>::Get(), 3);
    for (int k = 0; k < 3; ++k)
        static_cast<WidePoint*>(stored->points->Data())[k] = {10 + k, -1, 0.5f * float(k)};
    stored->inners = sys::Array::New(Inner::StaticClass(), 2);
    for (int k = 0; k < 2; ++k)
    {
        sys::Ref<Inner> inner = Make<Inner>();
        inner->value = 7 * (k + 1);
        stored->inners->SetRef(uintptr_t(k), inner.Get());
    }
    TypeTree tree;
    ScriptTree(stored.Get(), tree);
    dynamic_array<uint8_t> bytes = WriteFields(stored.Get());
    for (uint32_t options : {0u, uint32_t(TransferOptions::SwapEndianness)})
    {
        SCOPED_TRACE(options);
        dynamic_array<uint8_t> data = bytes;
        if (options != 0)
        {
            SerializedFileWriter swapper;
            swapper.SetBigEndian(true);
            ASSERT_TRUE(swapper.ToStoredForm(tree, data));
        }
        sys::Ref<Points> running = Make<Points>();
        // A kept element object is filled in place; a null one is made.
        sys::Ref<Inner> kept = Make<Inner>();
        running->inners = sys::Array::New(Inner::StaticClass(), 2);
        running->inners->SetRef(0, kept.Get());
        ASSERT_TRUE(SafeReadFields(running.Get(), tree, data, options));
        ASSERT_NE(running->points.Get(), nullptr);
        ASSERT_EQ(running->points->Length(), 3u);
        const Point* points = static_cast<Point*>(running->points->Data());
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(points[k].a, 10 + k);
            EXPECT_EQ(points[k].b, 0.5f * float(k));
        }
        EXPECT_EQ(running->inners->GetRef(0), kept.Get());
        EXPECT_EQ(kept->value, 7);
        ASSERT_NE(running->inners->GetRef(1), nullptr);
        EXPECT_EQ(static_cast<Inner*>(running->inners->GetRef(1))->value, 14);
    }
    // A count past the bytes left is refused before anything is made.
    dynamic_array<uint8_t> hostile = bytes;
    const int32_t huge = 0x10000000;
    std::memcpy(hostile.data(), &huge, 4);
    sys::Ref<Points> refused = Make<Points>();
    SafeReadFields(refused.Get(), tree, hostile);
    EXPECT_TRUE(refused->points.Get() == nullptr || refused->points->Length() == 0u);
}

TEST_F(ScriptFields, StoredTreeReadOfTheOtherByteOrder)
{
    sys::Ref<EndianShape> shape = Make<EndianShape>();
    TypeTree tree;
    ScriptTree(shape.Get(), tree);
    // The bytes a big-endian writer leaves: 01 02 03 04 for both fields.
    dynamic_array<uint8_t> bytes;
    for (int field = 0; field < 2; ++field)
        for (uint8_t b : {1, 2, 3, 4})
            bytes.push_back(b);
    ASSERT_TRUE(SafeReadFields(shape.Get(), tree, bytes, TransferOptions::SwapEndianness));
    EXPECT_EQ(shape->number, 0x01020304);
    EXPECT_EQ(shape->tint.r, 1);
    EXPECT_EQ(shape->tint.a, 4);
}

// --- JSON ----------------------------------------------------------------------------------------------

namespace
{
std::string ToJson(sys::Object* object, bool pretty = false)
{
    core::string text = JsonSerialization::ObjectToJson(object, pretty);
    return std::string(text.c_str(), text.size());
}

// The message of a failed read ("" when it succeeded).
std::string FromJsonError(const char* text, sys::Object* object, sys::ScriptClass* klass)
{
    ScriptingExceptionPtr exception = nullptr;
    JsonSerialization::JsonToObject(core::string(text), object, klass, &exception);
    if (exception == nullptr)
        return "";
    return Text(static_cast<sys::Exception*>(exception)->m_Message.Get()) + " (" + exception->GetClass()->name + ")";
}
} // namespace

TEST_F(ScriptFields, JsonWritesEveryFieldAndNullsAsEmpty)
{
    GameObject* go = MakeObject("target");
    sys::Ref<JsonShape> shape = Make<JsonShape>();
    shape->number = 7;
    shape->position = {1, 2, 3};
    shape->ints = ArrayOf<int32_t>({4, 5});
    shape->target = static_cast<GameObjectWrapper*>(ScriptingWrapperForObject(go));
    const std::string json = ToJson(shape.Get());
    EXPECT_EQ(json, "{\"number\":7,\"text\":\"\",\"position\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"ints\":[4,5],"
                    "\"names\":[],\"inner\":{\"value\":0},\"inners\":[],\"target\":{\"m_FileID\":" +
                        std::to_string(go->GetInstanceID()) + ",\"m_PathID\":0},\"holder\":{\"values\":[0,0,0,0]}}");
    // A null nested class was filled while writing.
    EXPECT_NE(shape->inner.Get(), nullptr);
    const std::string pretty = ToJson(shape.Get(), true);
    EXPECT_NE(pretty.find("\n    \"number\": 7"), std::string::npos) << pretty;

    sys::Ref<JsonShape> copy = Make<JsonShape>();
    EXPECT_EQ(FromJsonError(json.c_str(), copy.Get(), nullptr), "");
    EXPECT_EQ(copy->number, 7);
    EXPECT_EQ(copy->position.y, 2.0f);
    ASSERT_NE(copy->ints.Get(), nullptr);
    EXPECT_EQ(static_cast<int32_t*>(copy->ints->Data())[1], 5);
    EXPECT_EQ(copy->target.Get(), shape->target.Get());
}

TEST_F(ScriptFields, JsonReadsKeepWhatIsMissingAndRefuseWhatIsNoObject)
{
    sys::Ref<JsonShape> shape = Make<JsonShape>();
    shape->number = 3;
    shape->text = sys::String::NewUTF8("kept");
    EXPECT_EQ(FromJsonError("{}", shape.Get(), nullptr), "");
    EXPECT_EQ(shape->number, 3);
    EXPECT_EQ(Text(shape->text.Get()), "kept");
    // Null into a string gives an empty one; into an array an empty array.
    EXPECT_EQ(FromJsonError("{\"text\":null,\"ints\":null,\"holder\":{\"values\":[1,2,3,4,5,6]}}", shape.Get(), nullptr),
              "");
    ASSERT_NE(shape->text.Get(), nullptr);
    EXPECT_EQ(shape->text->Length(), 0);
    ASSERT_NE(shape->ints.Get(), nullptr);
    EXPECT_EQ(shape->ints->Length(), 0u);
    EXPECT_EQ(shape->holder.values.FixedElementField[3], 4);

    struct Case
    {
        const char* text;
        const char* message;
    };
    for (const Case& c : {Case{"", "JSON parse error: The document is empty. (ArgumentException)"},
                          Case{"[1,2]", "JSON must represent an object type. (ArgumentException)"},
                          Case{"{\"number\":", "JSON parse error: Invalid value. (ArgumentException)"}})
        EXPECT_EQ(FromJsonError(c.text, nullptr, JsonShape::StaticClass()), c.message) << c.text;
    // Neither an object nor a type.
    EXPECT_EQ(FromJsonError("{}", nullptr, nullptr), std::string(" (ArgumentNullException)").insert(0, Text(
        static_cast<sys::Exception*>(sys::RuntimeNewArgumentNullException("type"))->m_Message.Get())));

    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr made = JsonSerialization::JsonToObject(core::string("{\"number\":12}"), nullptr,
                                                              JsonShape::StaticClass(), &exception);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<JsonShape*>(made)->number, 12);
}

TEST_F(ScriptFields, JsonArraysOfEngineValuesAndLayerMasks)
{
    sys::Ref<JsonValues> values = Make<JsonValues>();
    values->points = sys::Array::New(sys::ValueClass<Vector3>::Get(), 2);
    static_cast<Vector3*>(values->points->Data())[0] = {1, 2, 3};
    static_cast<Vector3*>(values->points->Data())[1] = {4, 5, 6};
    values->tints = sys::New<sys::List>();
    values->tints->m_Items = sys::Array::New(sys::ValueClass<Color32>::Get(), 4);
    static_cast<Color32*>(values->tints->m_Items->Data())[0] = {1, 2, 3, 255};
    values->tints->m_Size = 1;
    values->mask.m_Mask = 0x21;
    const std::string json = ToJson(values.Get());
    EXPECT_EQ(json, "{\"points\":[{\"x\":1.0,\"y\":2.0,\"z\":3.0},{\"x\":4.0,\"y\":5.0,\"z\":6.0}],"
                    "\"tints\":[{\"r\":1,\"g\":2,\"b\":3,\"a\":255}],"
                    "\"mask\":{\"serializedVersion\":\"2\",\"m_Bits\":33}}");
    sys::Ref<JsonValues> copy = Make<JsonValues>();
    ASSERT_EQ(FromJsonError(json.c_str(), copy.Get(), nullptr), "");
    ASSERT_NE(copy->points.Get(), nullptr);
    ASSERT_EQ(copy->points->Length(), 2u);
    EXPECT_EQ(static_cast<Vector3*>(copy->points->Data())[1].z, 6.0f);
    ASSERT_NE(copy->tints.Get(), nullptr);
    ASSERT_EQ(copy->tints->m_Size, 1);
    EXPECT_EQ(static_cast<Color32*>(copy->tints->m_Items->Data())[0].a, 255);
    EXPECT_EQ(copy->mask.m_Mask, 0x21u); // version 2: as stored

    // Elements are whole values: what an element lacks is zero, not kept.
    ASSERT_EQ(FromJsonError("{\"points\":[{\"x\":9},{\"y\":8}]}", copy.Get(), nullptr), "");
    const Vector3* points = static_cast<Vector3*>(copy->points->Data());
    EXPECT_EQ(points[0].x, 9.0f);
    EXPECT_EQ(points[0].y, 0.0f);
    EXPECT_EQ(points[1].y, 8.0f);
    EXPECT_EQ(points[1].z, 0.0f);
    // Missing keeps, null empties, another kind is reported once and empties.
    ASSERT_EQ(FromJsonError("{}", copy.Get(), nullptr), "");
    EXPECT_EQ(copy->points->Length(), 2u);
    {
        LogCapture log;
        ASSERT_EQ(FromJsonError("{\"points\":5,\"tints\":null}", copy.Get(), nullptr), "");
        EXPECT_EQ(log.Count("Unexpected node type."), 1u);
        EXPECT_EQ(copy->points->Length(), 0u);
        EXPECT_EQ(copy->tints->m_Size, 0);
    }

    // Masks of the first version (no serializedVersion, or 1) widen bit 5
    // to the upper 16 layers.
    const struct
    {
        const char* text;
        uint32_t bits;
    } masks[] = {{"{\"mask\":{\"m_Bits\":33}}", 0xFFFF0021u},
                 {"{\"mask\":{\"serializedVersion\":1,\"m_Bits\":32}}", 0xFFFF0020u},
                 {"{\"mask\":{\"serializedVersion\":\"1\",\"m_Bits\":1}}", 1u},
                 {"{\"mask\":{\"serializedVersion\":\"2\",\"m_Bits\":32}}", 32u}};
    for (const auto& each : masks)
    {
        ASSERT_EQ(FromJsonError(each.text, copy.Get(), nullptr), "") << each.text;
        EXPECT_EQ(copy->mask.m_Mask, each.bits) << each.text;
    }
}

TEST_F(ScriptFields, JsonUtilityInternalCallsReachTheEntryPoints)
{
    RegisterJsonUtilityBindings();
    using ToJsonCall = sys::String* (*)(sys::Object*, bool);
    using FromJsonCall = sys::Object* (*)(sys::String*, sys::Object*, sys::TypeObject*);
    auto toJson = reinterpret_cast<ToJsonCall>(ScriptingResolveInternalCall("BrumeEngine.JsonUtility::ToJsonInternal"));
    auto fromJson = reinterpret_cast<FromJsonCall>(ScriptingResolveInternalCall("BrumeEngine.JsonUtility::FromJsonInternal"));
    ASSERT_NE(toJson, nullptr);
    ASSERT_NE(fromJson, nullptr);
    sys::Ref<JsonShape> shape = Make<JsonShape>();
    shape->number = 41;
    sys::Ref<sys::String> text(toJson(shape.Get(), false));
    EXPECT_EQ(Text(text.Get()), ToJson(shape.Get()));
    sys::Ref<JsonShape> copy = Make<JsonShape>();
    EXPECT_EQ(fromJson(text.Get(), copy.Get(), nullptr), copy.Get());
    EXPECT_EQ(copy->number, 41);
    // Failures are raised into the caller.
    auto raised = [](auto&& call) {
        try
        {
            call();
        }
        catch (const sys::ScriptException& e)
        {
            return std::string(e.Get()->GetClass()->name);
        }
        return std::string();
    };
    EXPECT_EQ(raised([&] { toJson(nullptr, false); }), "ArgumentNullException");
    EXPECT_EQ(raised([&] { fromJson(text.Get(), nullptr, nullptr); }), "ArgumentNullException");
    sys::Ref<sys::String> bad(sys::String::NewUTF8("[1]"));
    EXPECT_EQ(raised([&] { fromJson(bad.Get(), copy.Get(), nullptr); }), "ArgumentException");
}

namespace
{
std::vector<int32_t> Insets(const sys::Ref<RectOffset>& offset)
{
    if (offset.Get() == nullptr)
        return {};
    return std::vector<int32_t>(offset->Insets(), offset->Insets() + 4);
}

sys::Ref<RectOffset> MakeOffset(std::vector<int32_t> insets)
{
    sys::Ref<RectOffset> offset = Make<RectOffset>();
    std::copy(insets.begin(), insets.end(), offset->Insets());
    return offset;
}
} // namespace

TEST_F(ScriptFields, RectOffsetFieldsInEveryKind)
{
    sys::Ref<OffsetHolder> holder = Make<OffsetHolder>();
    holder->padding = MakeOffset({1, 2, 3, 4});
    holder->after = 77;
    const std::vector<int32_t> zeros{0, 0, 0, 0};

    // Streamed: four ints; a null field is written as zeros and read back
    // into a new offset, an existing one is overwritten in place.
    dynamic_array<uint8_t> bytes = WriteFields(holder.Get());
    ASSERT_EQ(bytes.size(), 36u);
    sys::Ref<OffsetHolder> read = Make<OffsetHolder>();
    sys::Ref<RectOffset> kept = MakeOffset({9, 9, 9, 9});
    read->padding = kept;
    ASSERT_TRUE(ReadFields(read.Get(), bytes));
    EXPECT_EQ(read->padding.Get(), kept.Get());
    EXPECT_EQ(Insets(read->padding), std::vector<int32_t>({1, 2, 3, 4}));
    EXPECT_EQ(Insets(read->margin), zeros);
    EXPECT_EQ(read->after, 77);

    // Type tree: the native record's shape.
    TypeTree tree;
    ScriptTree(holder.Get(), tree);
    TypeTreeIterator padding = Child(tree, "padding");
    ASSERT_FALSE(padding.IsNull());
    EXPECT_STREQ(padding.Type(), "RectOffset");
    std::vector<std::string> names;
    for (TypeTreeIterator it = padding.FirstChild(); !it.IsNull(); it = it.Next())
        names.push_back(std::string(it.Name()) + ":" + it.Type());
    EXPECT_EQ(names, std::vector<std::string>({"m_Left:int", "m_Right:int", "m_Top:int", "m_Bottom:int"}));

    // Stored tree of an older layout without m_Top: the missing inset is 0,
    // not the previous value; an absent field stays null.
    sys::Ref<StoredOffsets> stored = Make<StoredOffsets>();
    stored->padding = {5, 6, 8};
    stored->after = 3;
    TypeTree storedTree;
    ScriptTree(stored.Get(), storedTree);
    sys::Ref<OffsetHolder> safe = Make<OffsetHolder>();
    safe->padding = MakeOffset({1, 2, 3, 4});
    ASSERT_TRUE(SafeReadFields(safe.Get(), storedTree, WriteFields(stored.Get())));
    EXPECT_EQ(Insets(safe->padding), std::vector<int32_t>({5, 6, 0, 8}));
    EXPECT_EQ(safe->margin.Get(), nullptr);
    EXPECT_EQ(safe->after, 3);

    // JSON: the four members; a read starts from zeros.
    EXPECT_EQ(ToJson(holder.Get()), "{\"padding\":{\"m_Left\":1,\"m_Right\":2,\"m_Top\":3,\"m_Bottom\":4},"
                                    "\"margin\":{\"m_Left\":0,\"m_Right\":0,\"m_Top\":0,\"m_Bottom\":0},"
                                    "\"after\":77}");
    sys::Ref<OffsetHolder> json = Make<OffsetHolder>();
    json->padding = MakeOffset({1, 2, 3, 4});
    ASSERT_EQ(FromJsonError("{\"padding\":{\"m_Left\":9},\"margin\":{\"m_Bottom\":2}}", json.Get(), nullptr), "");
    EXPECT_EQ(Insets(json->padding), std::vector<int32_t>({9, 0, 0, 0}));
    EXPECT_EQ(Insets(json->margin), std::vector<int32_t>({0, 0, 0, 2}));
    ASSERT_EQ(FromJsonError("{}", json.Get(), nullptr), "");
    EXPECT_EQ(Insets(json->padding), std::vector<int32_t>({9, 0, 0, 0}));
}

TEST_F(ScriptFields, RectOffsetArraysInEveryKind)
{
    sys::Ref<OffsetArray> holder = Make<OffsetArray>();
    holder->offsets = sys::Array::New(RectOffset::StaticClass(), 2);
    holder->offsets->SetRef(0, MakeOffset({1, 2, 3, 4}).Get()); // element 1 stays null
    holder->after = 77;
    auto element = [](const sys::Ref<OffsetArray>& o, uintptr_t i) {
        return Insets(sys::Ref<RectOffset>(static_cast<RectOffset*>(o->offsets->GetRef(i))));
    };
    const std::vector<int32_t> zeros{0, 0, 0, 0};

    // Streamed: a count and four ints per element, a null one as zeros;
    // an array of the same length keeps its objects.
    dynamic_array<uint8_t> bytes = WriteFields(holder.Get());
    ASSERT_EQ(bytes.size(), 4u + 32u + 4u);
    sys::Ref<OffsetArray> read = Make<OffsetArray>();
    read->offsets = sys::Array::New(RectOffset::StaticClass(), 2);
    sys::Ref<RectOffset> kept = MakeOffset({9, 9, 9, 9});
    read->offsets->SetRef(0, kept.Get());
    ASSERT_TRUE(ReadFields(read.Get(), bytes));
    ASSERT_EQ(read->offsets->Length(), 2u);
    EXPECT_EQ(read->offsets->GetRef(0), kept.Get());
    EXPECT_EQ(element(read, 0), std::vector<int32_t>({1, 2, 3, 4}));
    EXPECT_EQ(element(read, 1), zeros);
    EXPECT_EQ(read->after, 77);
    // A count the bytes cannot hold fails before anything is made.
    for (int32_t count : {-1, 0x7fffffff, 3})
    {
        LogCapture log;
        dynamic_array<uint8_t> hostile(bytes);
        std::memcpy(hostile.data(), &count, 4);
        sys::Ref<OffsetArray> refused = Make<OffsetArray>();
        EXPECT_FALSE(ReadFields(refused.Get(), hostile)) << count;
        EXPECT_EQ(refused->offsets.Get(), nullptr) << count;
    }

    // Type tree: a vector whose elements have the native record's shape.
    TypeTree tree;
    ScriptTree(holder.Get(), tree);
    TypeTreeIterator offsets = Child(tree, "offsets");
    ASSERT_FALSE(offsets.IsNull());
    EXPECT_STREQ(offsets.Type(), "vector");
    TypeTreeIterator data = offsets.FirstChild().FirstChild().Next();
    ASSERT_FALSE(data.IsNull());
    EXPECT_STREQ(data.Type(), "RectOffset");
    std::vector<std::string> names;
    for (TypeTreeIterator it = data.FirstChild(); !it.IsNull(); it = it.Next())
        names.push_back(std::string(it.Name()) + ":" + it.Type());
    EXPECT_EQ(names, std::vector<std::string>({"m_Left:int", "m_Right:int", "m_Top:int", "m_Bottom:int"}));

    // Stored tree: the running layout's own, and an older one without m_Top.
    sys::Ref<OffsetArray> same = Make<OffsetArray>();
    ASSERT_TRUE(SafeReadFields(same.Get(), tree, bytes));
    ASSERT_NE(same->offsets.Get(), nullptr);
    ASSERT_EQ(same->offsets->Length(), 2u);
    EXPECT_EQ(element(same, 0), std::vector<int32_t>({1, 2, 3, 4}));
    EXPECT_EQ(element(same, 1), zeros);
    sys::Ref<StoredOffsetArray> stored = Make<StoredOffsetArray>();
    stored->offsets = sys::Array::New(sys::ValueClass<OldInsets>::Get(), 1);
    *static_cast<OldInsets*>(stored->offsets->ElementAddress(0)) = {5, 6, 8};
    stored->after = 3;
    TypeTree storedTree;
    ScriptTree(stored.Get(), storedTree);
    sys::Ref<OffsetArray> safe = Make<OffsetArray>();
    ASSERT_TRUE(SafeReadFields(safe.Get(), storedTree, WriteFields(stored.Get())));
    ASSERT_NE(safe->offsets.Get(), nullptr);
    ASSERT_EQ(safe->offsets->Length(), 1u);
    EXPECT_EQ(element(safe, 0), std::vector<int32_t>({5, 6, 0, 8}));
    EXPECT_EQ(safe->after, 3);

    // JSON: an array of the four members; a read element starts from zeros.
    EXPECT_EQ(ToJson(holder.Get()), "{\"offsets\":[{\"m_Left\":1,\"m_Right\":2,\"m_Top\":3,\"m_Bottom\":4},"
                                    "{\"m_Left\":0,\"m_Right\":0,\"m_Top\":0,\"m_Bottom\":0}],\"after\":77}");
    sys::Ref<OffsetArray> json = Make<OffsetArray>();
    ASSERT_EQ(FromJsonError("{\"offsets\":[{\"m_Left\":9},{\"m_Bottom\":2}]}", json.Get(), nullptr), "");
    ASSERT_NE(json->offsets.Get(), nullptr);
    ASSERT_EQ(json->offsets->Length(), 2u);
    EXPECT_EQ(element(json, 0), std::vector<int32_t>({9, 0, 0, 0}));
    EXPECT_EQ(element(json, 1), std::vector<int32_t>({0, 0, 0, 2}));
}

TEST_F(ScriptFields, JsonCallsOnBeforeSerializeOnceAndOnAfterDeserializeOnRead)
{
    sctests::Log().clear();
    sys::Ref<CallbackOwner> owner = Make<CallbackOwner>();
    const std::string json = ToJson(owner.Get());
    EXPECT_EQ(sctests::Log(), std::vector<std::string>({"owner:OnBeforeSerialize", "nested:OnBeforeSerialize"}));
    sctests::Log().clear();
    EXPECT_EQ(FromJsonError(json.c_str(), owner.Get(), nullptr), "");
    EXPECT_EQ(sctests::Log(), std::vector<std::string>({"nested:OnAfterDeserialize", "owner:OnAfterDeserialize"}));
}
