#include "tools/SerializedFileWriter/SerializedFileWriter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/File/FileUtilities.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/SwapEndianBytes.h"
#include "serialize/TransferMetaFlags.h"
#include "serialize/TransferOptions.h"

namespace
{
constexpr int32_t kScriptComponentClassId = 114;

// Appends values in one byte order; alignment is counted from `blockStart`.
class ByteSink
{
public:
    ByteSink(dynamic_array<uint8_t>& out, bool bigEndian) : m_Out(out), m_BigEndian(bigEndian), m_BlockStart(out.size()) {}

    template<class T>
    void Put(T value)
    {
        if (m_BigEndian)
            SwapEndianBytes(value);
        PutBytes(&value, sizeof(T));
    }
    void PutBytes(const void* data, size_t size)
    {
        if (size == 0)
            return;
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Out.insert(m_Out.end(), bytes, bytes + size);
    }
    void PutText(const char* text) { PutBytes(text, std::strlen(text) + 1); }
    void PutWords(const uint32_t (&words)[4])
    {
        for (uint32_t word : words)
            Put(word);
    }
    void Align()
    {
        while ((m_Out.size() - m_BlockStart) % 4 != 0)
            m_Out.push_back(0);
    }

private:
    dynamic_array<uint8_t>& m_Out;
    bool m_BigEndian;
    size_t m_BlockStart;
};

void PutBigEndian32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

void PutBlobTree(ByteSink& sink, const TypeTree& tree)
{
    sink.Put(uint32_t(tree.NodeCount()));
    sink.Put(uint32_t(tree.Strings().size()));
    for (const TypeTreeNode& node : tree.Nodes())
    {
        sink.Put(node.version);
        sink.Put(node.level);
        sink.Put(node.typeFlags);
        sink.Put(node.typeNameOffset);
        sink.Put(node.nameOffset);
        sink.Put(node.byteSize);
        sink.Put(node.index);
        sink.Put(node.metaFlags);
    }
    sink.PutBytes(tree.Strings().data(), tree.Strings().size());
}

void PutRecursiveNode(ByteSink& sink, TypeTreeIterator node, uint32_t version)
{
    const TypeTreeNode& n = node.GetNode();
    sink.PutText(node.Type());
    sink.PutText(node.Name());
    sink.Put(n.byteSize);
    if (version == 2)
        sink.Put(int32_t(0));
    if (version != 3)
        sink.Put(n.index);
    sink.Put(int32_t(n.typeFlags));
    sink.Put(int32_t(n.version));
    if (version != 3)
        sink.Put(int32_t(n.metaFlags));
    int32_t children = 0;
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.Next())
        ++children;
    sink.Put(children);
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.Next())
        PutRecursiveNode(sink, child, version);
}

// Copies the data of one node from `in` to `out`, each value byte-swapped
// when asked, the padding after AlignAfter fields kept or dropped. Counts
// are read before they are swapped.
// With a reference table, references streamed as instance ids (file id the
// instance id, path id 0) become (0, local id) by the table, null when the
// table has no entry.
class DataRewriter
{
public:
    using LocalIdentifiers = dynamic_array<std::pair<int32_t, int64_t>>;

    DataRewriter(const dynamic_array<uint8_t>& in, bool swap, bool keepPadding, const LocalIdentifiers* references)
        : m_In(in), m_Out(kMemTempAlloc), m_Swap(swap), m_KeepPadding(keepPadding), m_References(references)
    {
    }

    bool Node(TypeTreeIterator node)
    {
        const TypeTreeNode& n = node.GetNode();
        if (m_References != nullptr && IsReference(node))
        {
            if (!Reference())
                return false;
        }
        else if (n.IsArray())
        {
            TypeTreeIterator sizeNode = node.FirstChild();
            TypeTreeIterator element = sizeNode ? sizeNode.Next() : TypeTreeIterator();
            int32_t count;
            if (!element || m_In.size() - m_At < 4)
                return false;
            std::memcpy(&count, &m_In[m_At], 4);
            if (!Value(4))
                return false;
            for (int32_t i = 0; i < count; ++i)
                if (!Node(element))
                    return false;
        }
        else if (!node.FirstChild())
        {
            // A structure without fields takes no bytes.
            if (n.byteSize < 0 || (n.byteSize > 0 && !Value(size_t(n.byteSize))))
                return false;
        }
        else
        {
            for (TypeTreeIterator child = node.FirstChild(); child; child = child.Next())
                if (!Node(child))
                    return false;
        }
        if (n.metaFlags & TransferMetaFlags::AlignAfter)
        {
            m_At = size_t(AlignUp(m_At, 4));
            if (m_KeepPadding)
                m_Out.resize(size_t(AlignUp(m_Out.size(), 4)), 0);
        }
        return m_At <= m_In.size();
    }
    dynamic_array<uint8_t>& Out() { return m_Out; }

private:
    static bool IsReference(TypeTreeIterator node)
    {
        if (std::strncmp(node.Type(), "PPtr<", 5) != 0 || node.GetNode().byteSize != 12)
            return false;
        TypeTreeIterator file = node.FirstChild();
        TypeTreeIterator path = file ? file.Next() : TypeTreeIterator();
        return file && path && !path.Next() && std::strcmp(file.Name(), "m_FileID") == 0 &&
               std::strcmp(path.Name(), "m_PathID") == 0 && file.GetNode().byteSize == 4 && path.GetNode().byteSize == 8;
    }

    bool Reference()
    {
        if (m_In.size() - m_At < 12)
            return false;
        int32_t instanceID;
        std::memcpy(&instanceID, &m_In[m_At], 4);
        m_At += 12;
        int64_t pathID = 0;
        for (const std::pair<int32_t, int64_t>& entry : *m_References)
            if (instanceID != 0 && entry.first == instanceID)
                pathID = entry.second;
        Put(int32_t(0));
        Put(pathID);
        return true;
    }

    template<class T>
    void Put(T value)
    {
        const size_t at = m_Out.size();
        m_Out.resize_uninitialized(at + sizeof(T));
        std::memcpy(&m_Out[at], &value, sizeof(T));
        if (m_Swap)
            std::reverse(&m_Out[at], &m_Out[at] + sizeof(T));
    }

    bool Value(size_t size)
    {
        if (m_In.size() - m_At < size)
            return false;
        const size_t at = m_Out.size();
        m_Out.insert(m_Out.end(), &m_In[m_At], &m_In[m_At] + size);
        if (m_Swap)
            std::reverse(&m_Out[at], &m_Out[at] + size);
        m_At += size;
        return true;
    }

    const dynamic_array<uint8_t>& m_In;
    dynamic_array<uint8_t> m_Out;
    size_t m_At = 0;
    bool m_Swap;
    bool m_KeepPadding;
    const LocalIdentifiers* m_References;
};

bool RewriteData(const TypeTree& tree, dynamic_array<uint8_t>& data, bool swap, bool keepPadding,
                 const DataRewriter::LocalIdentifiers* references = nullptr)
{
    DataRewriter rewriter(data, swap, keepPadding, references);
    for (TypeTreeIterator child = tree.Root().FirstChild(); child; child = child.Next())
        if (!rewriter.Node(child))
            return false;
    data.swap(rewriter.Out());
    return true;
}
}

bool SwapDataByteOrder(const TypeTree& tree, dynamic_array<uint8_t>& data)
{
    return RewriteData(tree, data, true, true);
}

SerializedFileWriter::SerializedFileWriter(uint32_t version)
    : m_Version(version), m_EngineVersion("2018.2.14v1"), m_Types(kMemTypeTree), m_Objects(kMemSerialization),
      m_ScriptTypes(kMemSerialization), m_LocalIdentifiers(kMemSerialization), m_Externals(kMemSerialization)
{
}

int32_t SerializedFileWriter::AddType(int32_t classID, const TypeTree* tree, int16_t scriptTypeIndex, bool stripped)
{
    Type type;
    type.classID = classID;
    type.stripped = stripped;
    type.scriptTypeIndex = scriptTypeIndex;
    if (tree != nullptr)
    {
        type.hasTree = true;
        type.tree = *tree;
    }
    m_Types.push_back(type);
    return int32_t(m_Types.size() - 1);
}

void SerializedFileWriter::AddObject(int64_t pathID, int32_t typeIndex, const void* data, size_t size, int32_t classID)
{
    StoredObject object{pathID, typeIndex, classID, dynamic_array<uint8_t>(kMemSerialization)};
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (size > 0)
        object.data.assign(bytes, bytes + size);
    m_Objects.push_back(object);
}

int32_t SerializedFileWriter::AddObject(int64_t pathID, Object& object)
{
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(object, tree, 0);
    // A class without serialized fields leaves the root unnamed; a stored
    // tree names every node.
    if (tree.Root().Type()[0] == 0)
    {
        tree.SetTypeName(tree.Root(), object.GetTypeRecord()->className);
        tree.SetName(tree.Root(), "Base");
    }
    const int32_t classID = object.GetTypeRecord()->classID;
    int32_t typeIndex = -1;
    for (size_t i = 0; i < m_Types.size() && typeIndex < 0; ++i)
        if (m_Types[i].classID == classID && m_Types[i].hasTree && TypeTree::IsEqual(m_Types[i].tree.Root(), tree.Root()))
            typeIndex = int32_t(i);
    if (typeIndex < 0)
        typeIndex = AddType(classID, &tree);

    // Streamed with instance ids, which the table turns into local ones.
    dynamic_array<uint8_t> data(kMemSerialization);
    WriteObjectToVector(object, data, 0);
    if (!RewriteData(tree, data, m_BigEndian, m_Version != 3, &m_LocalIdentifiers))
        return -1;
    AddObject(pathID, typeIndex, data.data(), data.size());
    return typeIndex;
}

bool SerializedFileWriter::ToStoredForm(const TypeTree& tree, dynamic_array<uint8_t>& data) const
{
    // Version 3 trees carry no meta flags: its data has no padding.
    if (!m_BigEndian && m_Version != 3)
        return true;
    return RewriteData(tree, data, m_BigEndian, m_Version != 3);
}

int32_t SerializedFileWriter::AddObjectOfClass(int64_t pathID, const TypeRecord* type)
{
    Object* object = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return -1;
    const int32_t typeIndex = AddObject(pathID, *object);
    Object::DestroyAndFree(object);
    return typeIndex;
}

void SerializedFileWriter::SetLocalIdentifier(int32_t instanceID, int64_t pathID)
{
    for (std::pair<int32_t, int64_t>& entry : m_LocalIdentifiers)
        if (entry.first == instanceID)
        {
            entry.second = pathID;
            return;
        }
    m_LocalIdentifiers.push_back(std::make_pair(instanceID, pathID));
}

void SerializedFileWriter::AddScriptType(int32_t fileID, int64_t localIdentifier)
{
    m_ScriptTypes.push_back(std::make_pair(fileID, localIdentifier));
}

void SerializedFileWriter::AddExternal(const char* pathName, const GUID& guid, int32_t type)
{
    m_Externals.push_back(External{core::string(pathName), guid, type});
}

void SerializedFileWriter::WriteMetadata(dynamic_array<uint8_t>& out, const dynamic_array<const StoredObject*>& objects,
                                         const dynamic_array<uint32_t>& byteStarts) const
{
    const uint32_t v = m_Version;
    const bool typeTrees = v < 13 || m_TypeTrees;
    ByteSink sink(out, m_BigEndian);
    if (v >= 7)
        sink.PutText(m_EngineVersion.c_str());
    if (v >= 8)
        sink.Put(m_TargetPlatform);
    if (v >= 13)
        sink.Put(uint8_t(m_TypeTrees ? 1 : 0));

    sink.Put(int32_t(m_Types.size()));
    for (const Type& type : m_Types)
    {
        sink.Put(type.classID);
        if (v >= 16)
            sink.Put(uint8_t(type.stripped ? 1 : 0));
        if (v >= 17)
            sink.Put(type.scriptTypeIndex);
        if (v >= 13)
        {
            const bool script = type.classID == -1 || type.classID == kScriptComponentClassId ||
                                (v < 16 && type.classID < 0) || (v >= 17 && type.scriptTypeIndex >= 0);
            if (script)
                sink.PutWords(type.scriptID.u32);
            sink.PutWords(type.oldTypeHash.u32);
        }
        if (typeTrees)
        {
            // A type added without a tree still needs a valid one: a named root.
            TypeTree placeholder(kMemTempAlloc);
            placeholder.SetTypeName(placeholder.Root(), "Unknown");
            placeholder.SetName(placeholder.Root(), "Base");
            const TypeTree& tree = type.hasTree ? type.tree : placeholder;
            if (v >= 12 || v == 10)
                PutBlobTree(sink, tree);
            else
                PutRecursiveNode(sink, tree.Root(), v);
        }
    }
    if (v >= 7 && v <= 13)
        sink.Put(int32_t(0));

    sink.Put(int32_t(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const StoredObject& object = *objects[i];
        const Type& type = m_Types[object.typeIndex];
        if (v >= 14)
        {
            sink.Align();
            sink.Put(object.pathID);
        }
        else
            sink.Put(int32_t(object.pathID));
        sink.Put(byteStarts[i]);
        sink.Put(uint32_t(object.data.size()));
        sink.Put(v >= 16 ? uint32_t(object.typeIndex) : uint32_t(type.classID));
        if (v <= 15)
            sink.Put(uint16_t(object.classID != kClassOfType ? object.classID : type.classID));
        if (v <= 10)
            sink.Put(uint16_t(0));
        if (v >= 11 && v <= 16)
            sink.Put(type.scriptTypeIndex);
        if (v >= 15 && v <= 16)
            sink.Put(uint8_t(type.stripped ? 1 : 0));
    }

    if (v >= 11)
    {
        sink.Put(int32_t(m_ScriptTypes.size()));
        for (const auto& script : m_ScriptTypes)
        {
            sink.Put(script.first);
            if (v >= 14)
            {
                sink.Align();
                sink.Put(script.second);
            }
            else
                sink.Put(int32_t(script.second));
        }
    }

    sink.Put(int32_t(m_Externals.size()));
    for (const External& external : m_Externals)
    {
        if (v >= 6)
            sink.PutText("");
        if (v >= 5)
        {
            sink.PutWords(external.guid.data);
            sink.Put(external.type);
        }
        sink.PutText(external.pathName.c_str());
    }
    if (v >= 5)
        sink.PutText(m_UserInformation.c_str());
}

void SerializedFileWriter::Write(dynamic_array<uint8_t>& out, uint32_t baseOffset) const
{
    dynamic_array<const StoredObject*> objects(kMemTempAlloc);
    for (const StoredObject& object : m_Objects)
        objects.push_back(&object);
    std::stable_sort(objects.begin(), objects.end(),
                     [](const StoredObject* a, const StoredObject* b) { return a->pathID < b->pathID; });

    // Object starts relative to the data start, which is 16-aligned in the
    // underlying file: multiples of 8 are 8-aligned there too.
    dynamic_array<uint32_t> relative(kMemTempAlloc);
    uint64_t dataSize = 0;
    for (const StoredObject* object : objects)
    {
        dataSize = AlignUp(dataSize, 8);
        relative.push_back(uint32_t(dataSize));
        dataSize += object->data.size();
    }

    out.clear();
    out.resize(20, 0);
    const uint64_t headerEnd = 20;
    if (m_Version >= 9)
    {
        dynamic_array<uint8_t> metadata(kMemTempAlloc);
        WriteMetadata(metadata, objects, relative);
        out.insert(out.end(), metadata.begin(), metadata.end());
        const uint64_t dataOffset = AlignUp(baseOffset + headerEnd + metadata.size(), 16) - baseOffset;
        out.resize(size_t(dataOffset + dataSize), 0);
        for (size_t i = 0; i < objects.size(); ++i)
            if (!objects[i]->data.empty())
                std::memcpy(out.data() + dataOffset + relative[i], objects[i]->data.data(), objects[i]->data.size());
        PutBigEndian32(&out[0], uint32_t(metadata.size()));
        PutBigEndian32(&out[4], uint32_t(out.size()));
        PutBigEndian32(&out[8], m_Version);
        PutBigEndian32(&out[12], uint32_t(dataOffset));
        out[16] = m_BigEndian ? 1 : 0;
        return;
    }

    // Before 9: the data from the file start, the metadata at the end.
    const uint64_t dataStart = AlignUp(baseOffset + headerEnd, 16) - baseOffset;
    dynamic_array<uint32_t> absolute(kMemTempAlloc);
    for (uint32_t start : relative)
        absolute.push_back(uint32_t(dataStart + start));
    out.resize(size_t(dataStart + dataSize), 0);
    for (size_t i = 0; i < objects.size(); ++i)
        if (!objects[i]->data.empty())
            std::memcpy(out.data() + absolute[i], objects[i]->data.data(), objects[i]->data.size());
    out.push_back(m_BigEndian ? 1 : 0);
    const size_t metadataStart = out.size();
    WriteMetadata(out, objects, absolute);
    PutBigEndian32(&out[0], uint32_t(out.size() - metadataStart + 1));
    PutBigEndian32(&out[4], uint32_t(out.size()));
    PutBigEndian32(&out[8], m_Version);
}

bool SerializedFileWriter::WriteToFile(const char* path) const
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    Write(bytes);
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}
