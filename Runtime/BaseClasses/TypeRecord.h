#pragma once
// The static record each engine class has, and the descriptor through which
// it registers. Light: every object header includes it. The registry itself
// is TypeRegistry.h.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

class Object;

// How a factory is asked to create an object (passed through to constructors).
enum ObjectCreationMode : int32_t
{
    kCreateObjectDefault = 0,
    kCreateObjectFromNonMainThread = 1,
    kCreateObjectDefaultNoLock = 2,
};

typedef Object* (*ObjectFactory)(MemLabelId label, ObjectCreationMode mode);

constexpr uint32_t kUndefinedRuntimeTypeIndex = 0x80000000u;
// Bits 21-31 of an object's flags word hold its index, and the object
// registry keeps one set per index.
constexpr uint32_t kMaxRuntimeTypes = 1024;

struct TypeRecord
{
    const TypeRecord* base;
    ObjectFactory factory;
    const char* className;
    const char* classNamespace;
    const char* module;
    int32_t classID;
    int32_t size;
    uint32_t runtimeTypeIndex;
    uint32_t descendantCount;
    uint8_t isAbstract;
    uint8_t classFlag;
    uint8_t reserved[2];
    const void* const* attributes;
    uint64_t attributeCount;

    // The runtime type index is this class's or a descendant's: the range
    // test behind every derivation check (unsigned wrap makes indices below
    // this one fall outside).
    bool ContainsRuntimeIndex(uint32_t index) const { return index - runtimeTypeIndex < descendantCount; }
    // This class is `other` or derives from it.
    bool IsDerivedFrom(const TypeRecord* other) const { return other->ContainsRuntimeIndex(runtimeTypeIndex); }
};

typedef void (*TypeClassCallback)();

// What a class hands to the registry: its record's contents, where the
// record lives, and its class callbacks (each may be null).
struct TypeRegistrationDescriptor
{
    TypeRecord init;
    TypeRecord* type;
    TypeClassCallback initializeClass;
    TypeClassCallback postInitializeClass;
    TypeClassCallback cleanupClass;
};

// The index -> record table; other code reads an object's class as
// types[flags >> 21].
struct RuntimeTypeArray
{
    uint32_t count;
    TypeRecord* types[kMaxRuntimeTypes];
};

// The non-object types that message parameters are named by.
namespace NonObjectTypes
{
extern TypeRecord Int;                       // "int" 100000
extern TypeRecord Bool;                      // "bool" 100001
extern TypeRecord Float;                     // "float" 100002
extern TypeRecord MonoObject;                // "MonoObject" 100003
extern TypeRecord Collision;                 // "Collision" 100004
extern TypeRecord Vector3f;                  // "Vector3f" 100005
extern TypeRecord RootMotionData;            // "RootMotionData" 100006
extern TypeRecord Collision2D;               // "Collision2D" 100007
extern TypeRecord AudioMixerLiveUpdateFloat; // 100008
extern TypeRecord AudioMixerLiveUpdateBool;  // 100009
extern TypeRecord Polygon2D;                 // "Polygon2D" 100010
extern TypeRecord Void;                      // "void" 100011
}

// The runtime type record of an index (null when unassigned).
const TypeRecord* GetTypeRecordByRuntimeIndex(uint32_t index);

// The static record of a class: TypeOf<GameObject>().
template<typename T>
inline const TypeRecord* TypeOf()
{
    return &T::s_TypeRecord;
}
