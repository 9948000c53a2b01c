#pragma once
// Helpers of the serialized-file tests, benchmark and fuzz seeds: files
// under mem:/, objects added to a writer from plain field structures, a small
// scene, and reading one object of an open file into a fresh object.
#include <atomic>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/File/FileUtilities.h"
#include "serialize/SerializedFile.h"
#include "serialize/tests/SerializeTestUtility.h"
#include "serialize/tests/SerializedFileTestObjects.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// A path no earlier test has used.
inline std::string FreshPath(const char* name)
{
    static std::atomic<int> counter{0};
    return "mem:/serialized/" + std::to_string(counter++) + "-" + name;
}

inline bool WriteFile(const std::string& path, const dynamic_array<uint8_t>& bytes)
{
    return WriteBytesToFile(bytes.data(), bytes.size(), path.c_str());
}

// The fields of `data`, stored under `classID` with the layout `data`
// announces (named `className`), in the writer's byte order.
template<class T>
bool AddStoredData(SerializedFileWriter& writer, int64_t pathID, int32_t classID, const char* className, T& data)
{
    TypeTree tree;
    MakeTypeTree(data, className, tree);
    dynamic_array<uint8_t> bytes = WriteStream(data);
    if (!writer.ToStoredForm(tree, bytes))
        return false;
    writer.AddObject(pathID, writer.AddType(classID, &tree), bytes.data(), bytes.size());
    return true;
}

inline AssetFields<FileRef> MakeAssetData(const char* name, int32_t value, FileRef link = FileRef())
{
    AssetFields<FileRef> data;
    data.m_Value = value;
    data.m_Name = name;
    data.m_Numbers = {value, -value, 0x12345678};
    data.m_Link = link;
    return data;
}

// Settings (local id 1), assets "a" (2, referencing 3) and "b" (3), a
// component (4) and an object whose class cannot be made (5).
inline bool AddTestScene(SerializedFileWriter& writer)
{
    StoredSettings* settings = NewTestObject<StoredSettings>();
    settings->m_Name = "settings";
    writer.AddObject(1, *settings);
    Object::DestroyAndFree(settings);
    AssetFields<FileRef> a = MakeAssetData("a", 1, FileRef{0, 3});
    AssetFields<FileRef> b = MakeAssetData("b", 2);
    if (!AddStoredData(writer, 2, kStoredAssetClassId, "StoredAsset", a) ||
        !AddStoredData(writer, 3, kStoredAssetClassId, "StoredAsset", b))
        return false;
    StoredComponent* component = NewTestObject<StoredComponent>();
    component->m_Name = "component";
    writer.AddObject(4, *component);
    Object::DestroyAndFree(component);
    writer.AddObject(5, writer.AddType(31999, nullptr), nullptr, 0);
    return true;
}

// A game object (local id 1) whose stored component list has `count`
// elements, each stored with `emptyFields` fields that take no bytes ahead of
// its "component" reference (all null). Reading the list must not look the
// reference up among those fields once per element.
inline void AddComponentListWithEmptyFields(SerializedFileWriter& writer, int emptyFields, int count)
{
    TypeTree tree;
    auto add = [&tree](TypeTreeIterator parent, const char* name, const char* type, int32_t byteSize, bool array) {
        TypeTreeIterator node = tree.AddChildNode(parent);
        tree.SetName(node, name);
        tree.SetTypeName(node, type);
        tree.GetNode(node.GetIndex()).byteSize = byteSize;
        if (array)
            tree.GetNode(node.GetIndex()).typeFlags = TypeTreeNode::kIsArray;
        return node;
    };
    tree.SetName(tree.Root(), "Base");
    tree.SetTypeName(tree.Root(), "GameObject");
    TypeTreeIterator list = add(tree.Root(), "m_Component", "vector", -1, false);
    TypeTreeIterator array = add(list, "Array", "Array", -1, true);
    add(array, "size", "int", 4, false);
    TypeTreeIterator pair = add(array, "data", "ComponentPair", -1, false);
    for (int i = 0; i < emptyFields; ++i)
        add(pair, "empty", "Nothing", -1, false);
    TypeTreeIterator component = add(pair, "component", "PPtr<Component>", 12, false);
    add(component, "m_FileID", "int", 4, false);
    add(component, "m_PathID", "SInt64", 8, false);

    dynamic_array<uint8_t> bytes;
    auto put = [&bytes](const void* value, size_t size) {
        const uint8_t* raw = static_cast<const uint8_t*>(value);
        bytes.insert(bytes.end(), raw, raw + size);
    };
    const int32_t stored = count;
    put(&stored, 4);
    const uint8_t nullReference[12] = {};
    for (int i = 0; i < count; ++i)
        put(nullReference, sizeof(nullReference));
    writer.AddObject(1, writer.AddType(1, &tree), bytes.data(), bytes.size());
}

// An open file, released at the end of the scope.
class OpenedFile
{
public:
    OpenedFile(const std::string& path, uint32_t options = 0, uint32_t offset = 0, int64_t end = -1)
        : m_File(BRUME_NEW(SerializedFile, kMemSerialization)(kMemSerialization))
    {
        m_Result = m_File->InitializeRead(path.c_str(), ResourceImageGroup(), SerializedFile::kCacheBlockSize, false, options,
                                          offset, end);
    }
    ~OpenedFile() { m_File->Release(); }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    int32_t Result() const { return m_Result; }
    SerializedFile& File() { return *m_File; }

    // A new registered object of the stored object's class, read from the
    // file; destroyed by the caller (Object::DestroyAndFree).
    template<class T>
    T* Read(int64_t pathID, bool* byTypeTree = nullptr)
    {
        Object* object = Object::Produce(TypeOf<T>(), TypeOf<T>(), 0, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return nullptr;
        m_File->ReadObject(pathID, 1, false, nullptr, byTypeTree, *object);
        return static_cast<T*>(object);
    }

private:
    SerializedFile* m_File;
    int32_t m_Result;
};
