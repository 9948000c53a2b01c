#pragma once
// A tool of the project, not part of the player: writes serialized files that
// the player's reader accepts, in any format version from 2 to 17, either
// byte order, with or without type trees. Used by tests, benchmarks, fuzz
// seeds and the sample-data generator.
//
// Layout: the header, then (version 9 on) the metadata block followed by the
// object data, or (before 9) the object data followed by the endianness byte
// and the metadata. Objects are sorted by path id and start at multiples of 8
// in the underlying file, so that the 4-byte padding inside an object's data
// is the same whether counted from the object or from the file.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"
#include "serialize/TypeTree.h"

class Object;
struct TypeRecord;

class SerializedFileWriter
{
public:
    struct Type
    {
        int32_t classID = 0;
        bool stripped = false;
        int16_t scriptTypeIndex = -1;
        Hash128 scriptID;
        Hash128 oldTypeHash;
        bool hasTree = false;
        TypeTree tree{kMemTypeTree};
    };
    // AddObject: the object record's class is its type's.
    static constexpr int32_t kClassOfType = -1;

    explicit SerializedFileWriter(uint32_t version = 17);

    void SetBigEndian(bool bigEndian) { m_BigEndian = bigEndian; }
    // Versions before 13 always carry type trees.
    void SetTypeTrees(bool enabled) { m_TypeTrees = enabled; }
    void SetEngineVersion(const char* text) { m_EngineVersion = text; }
    void SetTargetPlatform(int32_t platform) { m_TargetPlatform = platform; }
    void SetUserInformation(const char* text) { m_UserInformation = text; }
    uint32_t GetVersion() const { return m_Version; }
    bool IsBigEndian() const { return m_BigEndian; }

    // A type of objects; `tree` (copied) may be null. Returns its index.
    int32_t AddType(int32_t classID, const TypeTree* tree, int16_t scriptTypeIndex = -1, bool stripped = false);
    Type& GetType(int32_t index) { return m_Types[index]; }
    // Object data as it is to be stored (in the file's byte order). Before
    // version 16 an object record also names a class (`classID`).
    void AddObject(int64_t pathID, int32_t typeIndex, const void* data, size_t size, int32_t classID = kClassOfType);
    // Turns data streamed on the running platform, laid out as `tree` says,
    // into what this file stores: byte-swapped for a big-endian file, without
    // padding in version 3 (whose trees carry no alignment flags). False when
    // the data does not match the tree.
    bool ToStoredForm(const TypeTree& tree, dynamic_array<uint8_t>& data) const;
    // The object's fields, streamed and put in stored form, under the type of
    // its class and running type tree, added when new. References to objects
    // named by SetLocalIdentifier are stored as objects of this file, any
    // other reference as null. Returns the type index, or -1 (nothing added)
    // when the streamed data does not match the tree.
    int32_t AddObject(int64_t pathID, Object& object);
    // Where the object of `instanceID` is (or will be) stored in this file,
    // for references that AddObject writes.
    void SetLocalIdentifier(int32_t instanceID, int64_t pathID);
    // The same for an object of the class in its default state (-1 also when
    // the class cannot be made).
    int32_t AddObjectOfClass(int64_t pathID, const TypeRecord* type);
    void AddScriptType(int32_t fileID, int64_t localIdentifier);
    void AddExternal(const char* pathName, const GUID& guid = GUID(), int32_t type = 0);

    // The whole file. `baseOffset`: where the file will start inside a larger
    // one (object data is aligned in that larger file).
    void Write(dynamic_array<uint8_t>& out, uint32_t baseOffset = 0) const;
    // Through the file system (mem:/ paths included).
    bool WriteToFile(const char* path) const;

private:
    struct StoredObject
    {
        int64_t pathID;
        int32_t typeIndex;
        int32_t classID;
        dynamic_array<uint8_t> data;
    };

    void WriteMetadata(dynamic_array<uint8_t>& out, const dynamic_array<const StoredObject*>& objects,
                       const dynamic_array<uint32_t>& byteStarts) const;

    uint32_t m_Version;
    bool m_BigEndian = false;
    bool m_TypeTrees = true;
    int32_t m_TargetPlatform = 9;
    core::string m_EngineVersion;
    core::string m_UserInformation;
    dynamic_array<Type> m_Types;
    dynamic_array<StoredObject> m_Objects;
    dynamic_array<std::pair<int32_t, int64_t>> m_ScriptTypes;
    // (instance id, path id), few per file.
    dynamic_array<std::pair<int32_t, int64_t>> m_LocalIdentifiers;
    struct External
    {
        core::string pathName;
        GUID guid;
        int32_t type;
    };
    dynamic_array<External> m_Externals;
};

// Byte-swaps every value of data laid out as `tree` says (the data is in the
// running platform's order; counts are read before they are swapped). False
// when the data does not match the tree.
bool SwapDataByteOrder(const TypeTree& tree, dynamic_array<uint8_t>& data);
