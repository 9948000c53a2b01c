#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/SceneManager/BrumeScene.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/tests/StoredHierarchy.h"
#include "Runtime/Transform/tests/TransformTestEnvironment.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/PersistentManager.h"
#include "serialize/tests/SerializedFileTestUtility.h"
#include "serialize/tests/SerializeTestUtility.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// "name type size flags" per node, in pre-order.
std::vector<std::string> Describe(const TypeTree& tree)
{
    std::vector<std::string> out;
    std::vector<TypeTreeIterator> stack{tree.Root()};
    while (!stack.empty())
    {
        TypeTreeIterator it = stack.back();
        stack.pop_back();
        const TypeTreeNode& node = it.GetNode();
        char flags[16];
        std::snprintf(flags, sizeof(flags), "%x", node.metaFlags);
        out.push_back(std::string(node.level, ' ') + it.Name() + " " + it.Type() + " " + std::to_string(node.byteSize) +
                      " " + flags);
        std::vector<TypeTreeIterator> children;
        for (TypeTreeIterator c = it.FirstChild(); c; c = c.Next())
            children.push_back(c);
        for (auto c = children.rbegin(); c != children.rend(); ++c)
            stack.push_back(*c);
    }
    return out;
}

// A detached transform (no game object) whose fields are read into.
struct BareTransform
{
    Transform* t = NewObject<Transform>();
    ~BareTransform()
    {
        TransformTestAccess::Children(*t).clear();
        TransformTestAccess::SetFather(*t, nullptr);
        Object::DestroyAndFree(t);
    }
};

void SetValues(Transform& t, const Vector3f& p, const Quaternionf& r, const Vector3f& s)
{
    t.SetLocalPosition(p);
    t.SetLocalRotation(r);
    t.SetLocalScale(s);
}

TEST(TransformSerialization, TypeTreeOfTheFields)
{
    Transform* t = MakeTransform("t");
    TypeTree tree;
    GenerateTypeTree(*t, tree, 0);
    // Meta flags of a field hold for everything inside it.
    const std::vector<std::string> expected = {
        "Base Transform -1 8000",
        " m_GameObject PPtr<GameObject> 12 41",
        "  m_FileID int 4 41",
        "  m_PathID SInt64 8 41",
        " m_LocalRotation Quaternionf 16 200000",
        "  x float 4 200000",
        "  y float 4 200000",
        "  z float 4 200000",
        "  w float 4 200000",
        " m_LocalPosition Vector3f 12 200000",
        "  x float 4 200000",
        "  y float 4 200000",
        "  z float 4 200000",
        " m_LocalScale Vector3f 12 200000",
        "  x float 4 200000",
        "  y float 4 200000",
        "  z float 4 200000",
        " m_Children vector -1 8041",
        "  Array Array -1 4041",
        "   size int 4 41",
        "   data PPtr<Transform> 12 41",
        "    m_FileID int 4 41",
        "    m_PathID SInt64 8 41",
        " m_Father PPtr<Transform> 12 1",
        "  m_FileID int 4 1",
        "  m_PathID SInt64 8 1",
    };
    EXPECT_EQ(expected, Describe(tree));

    // In-memory copies: the component part and the three values only.
    GenerateTypeTree(*t, tree, TransferOptions::InMemoryCopy);
    EXPECT_EQ(14u, Describe(tree).size());
    DestroyTree(t);
}

TEST(TransformSerialization, InMemoryCopyIsTheTenFloats)
{
    Transform* t = MakeTransform("t");
    MakeTransform("child", t);
    SetValues(*t, Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(4, 5, 6));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*t, bytes, TransferOptions::InMemoryCopy);
    ASSERT_EQ(40u, bytes.size());
    float floats[10];
    std::memcpy(floats, bytes.data(), sizeof(floats));
    const float expected[10] = {0, 0.6f, 0, 0.8f, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(expected[i], floats[i]) << i;
    DestroyTree(t);
}

TEST(TransformSerialization, StreamedTypeTreeAndBigEndianReadsAgree)
{
    Transform* parent = MakeTransform("parent");
    Transform* t = MakeTransform("t", parent);
    Transform* a = MakeTransform("a", t);
    Transform* b = MakeTransform("b", t);
    SetValues(*t, Vector3f(1, -2, 3), Quaternionf(0.6f, 0, 0, 0.8f), Vector3f(2, 2, 0.5f));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*t, bytes, 0);
    TypeTree tree;
    GenerateTypeTree(*t, tree, 0);

    auto check = [&](BareTransform& read) {
        EXPECT_EQ(Vector3f(1, -2, 3), read.t->GetStoredPosition());
        EXPECT_EQ(Quaternionf(0.6f, 0, 0, 0.8f), read.t->GetStoredRotation());
        EXPECT_EQ(Vector3f(2, 2, 0.5f), read.t->GetStoredScale());
        ASSERT_EQ(2u, read.t->GetChildrenCount());
        EXPECT_EQ(a, &read.t->GetChild(0));
        EXPECT_EQ(b, &read.t->GetChild(1));
        EXPECT_EQ(parent, read.t->GetParent());
    };
    {
        SCOPED_TRACE("streamed");
        BareTransform read;
        ReadObjectFromVector(*read.t, bytes, 0);
        check(read);
    }
    {
        SCOPED_TRACE("type tree");
        BareTransform read;
        EXPECT_TRUE(SafeRead(*read.t, "Transform", tree, bytes));
        check(read);
    }
    {
        SCOPED_TRACE("big-endian");
        SerializedFileWriter writer;
        writer.SetBigEndian(true);
        dynamic_array<uint8_t> stored(bytes);
        ASSERT_TRUE(writer.ToStoredForm(tree, stored));
        ASSERT_NE(0, std::memcmp(stored.data(), bytes.data(), bytes.size()));
        BareTransform read;
        EXPECT_TRUE(SafeRead(*read.t, "Transform", tree, stored, TransferOptions::SwapEndianness));
        check(read);
    }
    DestroyTree(parent);
}

TEST(TransformSerialization, TolerantReadKeepsAbsentFields)
{
    // A stored layout with only the position: the rest keeps its value.
    Transform* source = MakeTransform("source");
    source->SetLocalPosition(Vector3f(7, 8, 9));
    TypeTree full;
    GenerateTypeTree(*source, full, 0);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*source, bytes, TransferOptions::InMemoryCopy);
    TypeTree memoryTree;
    GenerateTypeTree(*source, memoryTree, TransferOptions::InMemoryCopy);

    BareTransform read;
    read.t->SetLocalScale(Vector3f(3, 3, 3));
    Transform* child = MakeTransform("child");
    TransformTestAccess::Children(*read.t).push_back(child);
    EXPECT_TRUE(SafeRead(*read.t, "Transform", memoryTree, bytes));
    EXPECT_EQ(Vector3f(7, 8, 9), read.t->GetStoredPosition());
    EXPECT_EQ(Vector3f::one, read.t->GetStoredScale());
    ASSERT_EQ(1u, read.t->GetChildrenCount()); // "m_Children" absent from the stored layout
    TransformTestAccess::Children(*read.t).clear();
    DestroyTree(child);
    DestroyTree(source);
}

TEST(TransformSerialization, MalformedChildCountsFailCleanly)
{
    // Ten floats after the 12-byte component part, then the children count.
    struct Case
    {
        const char* what;
        int32_t count;
    };
    static const Case kCases[] = {{"huge", 0x7fffffff}, {"negative", -1}, {"more than the bytes hold", 3}};
    Transform* t = MakeTransform("t");
    Transform* child = MakeTransform("c", t);
    dynamic_array<uint8_t> good(kMemTempAlloc);
    WriteObjectToVector(*t, good, 0);
    TypeTree tree;
    GenerateTypeTree(*t, tree, 0);
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        dynamic_array<uint8_t> bytes(good);
        std::memcpy(bytes.data() + 12 + 40, &c.count, 4);
        {
            BareTransform read;
            LogCapture log;
            ReadObjectFromVector(*read.t, bytes, 0);
            EXPECT_GE(log.Count(), 1u);
            EXPECT_EQ(0u, read.t->GetChildrenCount());
        }
        {
            BareTransform read;
            LogCapture log;
            SafeRead(*read.t, "Transform", tree, bytes);
            EXPECT_GE(log.Count(), 1u);
            EXPECT_EQ(0u, read.t->GetChildrenCount());
        }
    }
    (void)child;
    DestroyTree(t);
}

TEST(TransformSerialization, CheckConsistencyRepairsValues)
{
    struct Case
    {
        const char* what;
        Quaternionf rotation;
        Vector3f position, scale;
        Quaternionf expectedRotation;
        Vector3f expectedPosition, expectedScale;
    };
    const Vector3f one = Vector3f::one, zero = Vector3f::zero;
    const Quaternionf id = Quaternionf::identity;
    static const Case kCases[] = {
        // rotations
        {"zero rotation", Quaternionf(0, 0, 0, 0), zero, one, id, zero, one},
        {"nearly unit", Quaternionf(0, 0, 0, 1.000001f), zero, one, Quaternionf(0, 0, 0, 1.000001f), zero, one},
        {"length 2", Quaternionf(0, 0, 0, 2), zero, one, id, zero, one},
        {"non-finite rotation", Quaternionf(kNaN, 0, 0, 1), zero, one, id, zero, one},
        // non-finite values
        {"NaN position", id, Vector3f(kNaN, 1, 2), one, id, Vector3f(0, 1, 2), one},
        {"infinite scale", id, zero, Vector3f(kInf, 1, 1), id, zero, Vector3f(0, 1, 1)},
        {"negative infinity", id, Vector3f(-kInf, 0, 0), one, id, zero, one},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        BareTransform t;
        float values[10] = {c.rotation.x, c.rotation.y, c.rotation.z, c.rotation.w, c.position.x,
                            c.position.y, c.position.z, c.scale.x,    c.scale.y,    c.scale.z};
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.resize_uninitialized(sizeof(values));
        std::memcpy(bytes.data(), values, sizeof(values));
        ReadObjectFromVector(*t.t, bytes, TransferOptions::InMemoryCopy);
        LogCapture log;
        t.t->CheckConsistency();
        EXPECT_EQ(0u, log.Count());
        EXPECT_EQ(c.expectedRotation, t.t->GetStoredRotation());
        EXPECT_EQ(c.expectedPosition, t.t->GetStoredPosition());
        EXPECT_EQ(c.expectedScale, t.t->GetStoredScale());
    }
}

TEST(TransformSerialization, CheckConsistencyRepairsLinks)
{
    Transform* t = MakeTransform("t");
    Transform* a = MakeTransform("a", t);
    Transform* b = MakeTransform("b", t);
    Transform* other = MakeTransform("other");
    Transform* foreign = MakeTransform("foreign", other);
    struct Case
    {
        const char* what;
        std::vector<Transform*> children;
        std::vector<Transform*> expected;
        std::vector<std::string> messages; // "object id owner: message"
    };
    const std::string kNull = "CheckConsistency: Transform child can't be loaded";
    const std::string kRepeated =
        "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent";
    const std::string kForeign = "CheckConsistency: Transform child has another parent";
    const Case kCases[] = {
        {"consistent", {a, b}, {a, b}, {}},
        {"duplicate", {a, a, b}, {a, b}, {"a: " + kRepeated}},
        {"duplicates after a null", {a, nullptr, b, a, b, a}, {a, b}, {"a: " + kRepeated, "t: " + kNull, "b: " + kRepeated}},
        {"child of another parent", {a, foreign, b}, {a, b}, {"foreign: " + kForeign}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        TransformTestAccess::Children(*t).assign(c.children.begin(), c.children.end());
        LogCapture log;
        t->CheckConsistency();
        std::vector<Transform*> got(TransformTestAccess::Children(*t).begin(), TransformTestAccess::Children(*t).end());
        EXPECT_EQ(c.expected, got);
        std::vector<std::string> messages;
        for (const LogCapture::Record& r : log.Records())
        {
            Object* o = Object::FindObjectByInstanceId(r.instanceID);
            messages.push_back(std::string(o != nullptr ? o->GetName() : "?") + ": " + r.message);
        }
        EXPECT_EQ(c.messages, messages);
    }

    // A parent that misses the transform gets it appended.
    TransformTestAccess::Children(*t).clear();
    a->CheckConsistency();
    ASSERT_EQ(1u, t->GetChildrenCount());
    EXPECT_EQ(a, &t->GetChild(0));
    Transform* const restored[] = {a, b};
    TransformTestAccess::Children(*t).assign(restored, restored + 2);
    DestroyTree(other);
    DestroyTree(t);
}

TEST(TransformSerialization, LoadedRootJoinsTheSceneBeingIntegrated)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    BrumeScene& active = *scenes.CreateEmptyScene();
    BrumeScene& loading = *scenes.AddNewScene(core::string("Assets/Loading.brume"), core::string(), nullptr, -1);
    ASSERT_TRUE(scenes.SetActiveScene(&active));
    scenes.BeginIntegration(&loading);

    Transform* loaded = NewObject<Transform>();
    loaded->AfterLoad(kAfterLoadFromFile);
    EXPECT_EQ(&loading, loaded->GetScene());
    EXPECT_EQ(1u, loading.GetRootCount());
    EXPECT_EQ(0u, active.GetRootCount());

    scenes.EndIntegration(&loading, 1);
    Transform* later = NewObject<Transform>();
    later->AfterLoad(kAfterLoadFromFile);
    EXPECT_EQ(&active, later->GetScene());

    Object::DestroyAndFree(loaded);
    Object::DestroyAndFree(later);
    scenes.RemoveScene(&loading);
    scenes.RemoveScene(&active);
}
}

// ---------------------------------------------------------------- from a file

namespace
{
using namespace storedhierarchy;

// Root game object 1 with transform 2, child game object 3 with transform 4.
std::string WriteTwoLevelScene(bool bigEndian)
{
    SerializedFileWriter writer;
    writer.SetBigEndian(bigEndian);
    StoredGameObject root, child;
    root.m_Name = "Field";
    child.m_Name = "Mound";
    root.m_Component.emplace_back().component = Local<ComponentRef>(2);
    child.m_Component.emplace_back().component = Local<ComponentRef>(4);
    StoredTransform rootTransform, childTransform;
    rootTransform.m_GameObject = Local<GameObjectRef>(1);
    rootTransform.m_LocalPosition = Vector3f(10, 0, 0);
    rootTransform.m_Children.push_back(Local<TransformRef>(4));
    childTransform.m_GameObject = Local<GameObjectRef>(3);
    childTransform.m_LocalPosition = Vector3f(0, 2, 0);
    childTransform.m_Father = Local<TransformRef>(2);
    EXPECT_TRUE(AddStoredData(writer, 1, 1, "GameObject", root));
    EXPECT_TRUE(AddStoredData(writer, 2, 4, "Transform", rootTransform));
    EXPECT_TRUE(AddStoredData(writer, 3, 1, "GameObject", child));
    EXPECT_TRUE(AddStoredData(writer, 4, 4, "Transform", childTransform));
    const std::string path = FreshPath(bigEndian ? "transforms-big.assets" : "transforms.assets");
    EXPECT_TRUE(writer.WriteToFile(path.c_str()));
    return path;
}

TEST(TransformSerialization, HierarchyLoadsFromAFile)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const std::string path = WriteTwoLevelScene(bigEndian);
        BrumeScene& loading = *GetSceneManager().AddNewScene(core::string(), core::string(), nullptr, -1);
        GetSceneManager().BeginIntegration(&loading);
        PersistentManager& files = *GetPersistentManager();
        Object* loaded = PPtr<Object>::Resolve(files.InstanceIdForPathAndLocalId(core::string(path.c_str()), 2));
        GetSceneManager().EndIntegration(&loading, 1);
        GetSceneManager().RemoveScene(&loading);
        ASSERT_NE(nullptr, loaded);
        ASSERT_TRUE(loaded->Is<Transform>());
        Transform* root = static_cast<Transform*>(loaded);
        EXPECT_STREQ("Field", root->GetName());
        ASSERT_EQ(1u, root->GetChildrenCount());
        Transform& child = root->GetChild(0);
        EXPECT_STREQ("Mound", child.GetName());
        EXPECT_EQ(root, child.GetParent());
        EXPECT_EQ("", CheckHierarchyInvariants(*root));
        EXPECT_EQ(Vector3f(10, 2, 0), child.GetWorldPosition());
        // File objects are persistent (assets): they join no scene by loading.
        EXPECT_TRUE(root->IsPersistent());
        EXPECT_EQ(nullptr, root->GetScene());
        DestroyTree(root);
    }
}
}

namespace
{
// An older reference layout: 8 bytes, the path id an "int".
struct NarrowTransformRef
{
    static const char* GetTypeString() { return "PPtr<Transform>"; }
    int32_t fileID = 0;
    int32_t pathID = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
};

struct NarrowLinks
{
    static const char* GetTypeString() { return "Transform"; }
    dynamic_array<NarrowTransformRef> m_Children{kMemTempAlloc};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Children);
    }
};

TEST(TransformSerialization, StoredChildrenOfAnotherSizeAreReadOneByOne)
{
    // Elements sit at multiples of the stored size (8), not of the running 12.
    Transform* parent = MakeTransform("parent");
    Transform* a = MakeTransform("a", parent);
    Transform* b = MakeTransform("b", parent);
    Transform* c = MakeTransform("c", parent);
    NarrowLinks stored;
    for (Transform* t : {a, b, c})
        stored.m_Children.emplace_back().fileID = t->GetInstanceID();
    dynamic_array<uint8_t> bytes = WriteStream(stored);
    TypeTree tree;
    MakeTypeTree(stored, "Transform", tree);
    BareTransform read;
    EXPECT_TRUE(SafeRead(*read.t, "Transform", tree, bytes));
    ASSERT_EQ(3u, read.t->GetChildrenCount());
    EXPECT_EQ(a, &read.t->GetChild(0));
    EXPECT_EQ(b, &read.t->GetChild(1));
    EXPECT_EQ(c, &read.t->GetChild(2));
    DestroyTree(parent);
}
}
