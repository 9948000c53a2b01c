#pragma once
// Metadata of the compiled-in scripting classes: classes, fields, methods,
// type handles and images (assemblies). Everything here is made once, when a
// class is first asked for, and lives until the process ends.
#include <cstdint>
#include <vector>

namespace sys
{
class Object;
class ScriptClass;
struct ScriptMethod;
struct ScriptImage;
class TypeObject;

// Element type codes of type handles (the ECMA-335 numbering).
enum ScriptTypeKind : uint8_t
{
    kTypeVoid = 0x01,
    kTypeBoolean = 0x02,
    kTypeChar = 0x03,
    kTypeI1 = 0x04,
    kTypeU1 = 0x05,
    kTypeI2 = 0x06,
    kTypeU2 = 0x07,
    kTypeI4 = 0x08,
    kTypeU4 = 0x09,
    kTypeI8 = 0x0a,
    kTypeU8 = 0x0b,
    kTypeR4 = 0x0c,
    kTypeR8 = 0x0d,
    kTypeString = 0x0e,
    kTypeValueType = 0x11,
    kTypeClass = 0x12,
    kTypeGenericParam = 0x13,
    kTypeIntPtr = 0x18,
    kTypeObject = 0x1c,
    kTypeSZArray = 0x1d,
};

// A type as signatures use it: the class, by value or by reference.
struct ScriptType
{
    uint8_t kind = kTypeClass;
    bool byRef = false;
    ScriptClass* klass = nullptr;
};

// Type attribute flags as the class queries report them.
enum ScriptClassFlags : uint32_t
{
    kClassPublic = 0x1,
    kClassInterface = 0x20,
    kClassAbstract = 0x80,
    kClassSealed = 0x100,
    kClassSerializable = 0x2000,
};

// Field attribute flags.
enum ScriptFieldFlags : uint32_t
{
    kFieldPrivate = 0x1,
    kFieldPublic = 0x6,
    kFieldStatic = 0x10,
    kFieldNotSerialized = 0x80,
};

// Method flags.
enum ScriptMethodFlags : uint32_t
{
    kMethodStatic = 0x10,
    kMethodVirtual = 0x40,
    kMethodAbstract = 0x400,
    kMethodGenericDefinition = 0x10000,
};

struct ScriptField
{
    const char* name = "";
    ScriptClass* parent = nullptr;
    ScriptType* type = nullptr;
    int32_t offset = 0; // header included
    uint32_t flags = kFieldPublic;
    std::vector<ScriptClass*> attributes;
};

// Calls a method: receiver (an object, or a value's address for methods of
// value types; null for static methods) and one pointer per argument (the
// object itself for reference arguments, the value's address otherwise).
// Returns the result (boxed for value types) or null; raises by throwing
// sys::ScriptException.
typedef Object* (*ScriptThunk)(const ScriptMethod& method, void* receiver, void** arguments);

struct ScriptMethod
{
    const char* name = "";
    ScriptClass* klass = nullptr;
    std::vector<ScriptType*> parameters;
    ScriptType* returnType = nullptr;
    uint32_t flags = 0;
    ScriptThunk thunk = nullptr;
    alignas(16) unsigned char callable[16] = {}; // the C++ function the thunk calls
    std::vector<ScriptClass*> attributes;

    bool IsStatic() const { return (flags & kMethodStatic) != 0; }
    int ParameterCount() const { return static_cast<int>(parameters.size()); }
};

// Runtime-own kinds of a class.
enum ScriptClassKind : uint32_t
{
    kKindValueType = 1u << 0,
    kKindEnum = 1u << 1,
    kKindGenericDefinition = 1u << 2,
    kKindGenericInstance = 1u << 3,
    kKindArray = 1u << 4,
    kKindGenericParameter = 1u << 5,
};

class ScriptClass
{
public:
    const char* name = "";
    const char* nameSpace = "";
    ScriptImage* image = nullptr;
    ScriptClass* parent = nullptr;
    ScriptClass* declaringClass = nullptr;
    uint32_t flags = kClassPublic;
    uint32_t kind = 0;
    int32_t instanceSize = 16; // header included
    int32_t valueSize = 8;     // in a field or an array element
    ScriptClass* elementClass = nullptr; // arrays: element; enums: underlying type
    int32_t rank = 0;
    std::vector<ScriptClass*> interfaces;
    std::vector<ScriptField*> fields;   // own, metadata order
    std::vector<ScriptMethod*> methods; // own, metadata order
    std::vector<ScriptClass*> nested;
    std::vector<ScriptClass*> attributes;
    // Makes an instance (C++ constructor); null for abstract classes.
    Object* (*factory)() = nullptr;
    // Boxes a value of a value type.
    Object* (*box)(const void* value) = nullptr;
    // Ends a value of a value type whose C++ type holds references (array
    // elements are ended with it); null when ending it does nothing.
    void (*destroyValue)(void* value) = nullptr;
    ScriptType byValue;
    ScriptType byReference;

    bool IsValueType() const { return (kind & kKindValueType) != 0; }
    bool IsInterface() const { return (flags & kClassInterface) != 0; }
    // This class, a base class, or (for interfaces) an implemented interface.
    bool IsSubclassOf(const ScriptClass* other, bool checkInterfaces = true) const;
    ScriptField* FindField(const char* fieldName) const; // bases included
    ScriptMethod* FindMethod(const char* methodName, int parameterCount = -1) const; // bases included
};

// A compiled-in assembly. Top-level classes are found by namespace and name.
struct ScriptImage
{
    const char* assemblyName = "";
    std::vector<ScriptClass*> classes;
};

// Finds or makes the image of an assembly name ("Game.dll").
ScriptImage* RuntimeImageGetOrCreate(const char* assemblyName);
void RuntimeImageAddClass(ScriptImage* image, ScriptClass* klass);
} // namespace sys
