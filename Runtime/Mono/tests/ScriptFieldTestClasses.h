#pragma once
// Script classes of the script-field tests: the core module's value types,
// attributes and callback interface the field tables look up by name, and
// game classes ("Game.dll") with fields of every handled shape.
#include <cstdint>

#include "Runtime/Mono/tests/ScriptComponentFixture.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace sftests
{
using sctests::MonoBehaviourWrapper;
using scriptingtests::EngineObject;

struct Vector3
{
    float x = 0, y = 0, z = 0;
};
struct Matrix4x4
{
    float m[16] = {};
};
struct Color
{
    float r = 0, g = 0, b = 0, a = 0;
};
struct Color32
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
};
// A struct of numbers (serializable, in the game assembly).
struct Point
{
    int32_t a = 0;
    float b = 0;
};
// The compiler's struct for "fixed int values[4]".
struct FixedInts4
{
    int32_t FixedElementField[4] = {};
};
struct BufferHolder
{
    FixedInts4 values;
};
// An enum whose underlying type is 64-bit, and an exposed reference.
struct LongEnum
{
    int64_t value = 0;
};
struct ExposedReference
{
    int32_t id = 0;
};
struct LayerMask
{
    uint32_t m_Mask = 0;
};
// An older layout of a rect offset, without m_Top.
struct OldInsets
{
    int32_t m_Left = 0, m_Right = 0, m_Bottom = 0;
};
// An older layout of Point: one more field between its two.
struct WidePoint
{
    int32_t a = 0;
    int32_t extra = 0;
    float b = 0;
};

class SerializeField : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(SerializeField, sys::Attribute)
};
class SerializePrivateVariables : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(SerializePrivateVariables, sys::Attribute)
};
class ISerializationCallbackReceiver : public sys::Object
{
    BRUME_SCRIPT_CLASS(ISerializationCallbackReceiver, sys::Object)
};
class GameObjectWrapper : public EngineObject
{
    BRUME_SCRIPT_CLASS(GameObjectWrapper, EngineObject)
};
class TransformWrapper : public sctests::ComponentWrapper
{
    BRUME_SCRIPT_CLASS(TransformWrapper, sctests::ComponentWrapper)
};

class Inner : public sys::Object
{
    BRUME_SCRIPT_CLASS(Inner, sys::Object)
public:
    int32_t value = 0;
    sys::Ref<Inner> next; // its own class, not an engine object: left out
};
class NotSerializable : public sys::Object
{
    BRUME_SCRIPT_CLASS(NotSerializable, sys::Object)
public:
    int32_t value = 0;
};

// Field selection cases (declared in this order).
class Selection : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(Selection, MonoBehaviourWrapper)
public:
    int32_t publicInt = 0;
    int32_t privateInt = 0;
    int32_t serializedPrivate = 0;
    int32_t readOnly = 0;
    int32_t isStatic = 0;
    int32_t notSerialized = 0;
    int32_t dotted = 0;
    sys::Ref<Selection> self;       // a script component: a reference
    sys::Ref<Selection> engineSelf; // same class, but an engine object
    Point point;
    sys::Ref<NotSerializable> plain;
    ExposedReference exposed;
    sys::Ref<Inner> serializable;
    LongEnum longEnum{};
};
class PrivateVariables : public sys::Object
{
    BRUME_SCRIPT_CLASS(PrivateVariables, sys::Object)
public:
    int32_t hidden = 0;
};

class Base : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(Base, MonoBehaviourWrapper)
public:
    int32_t baseValue = 0;
};
class Derived : public Base
{
    BRUME_SCRIPT_CLASS(Derived, Base)
public:
    int32_t ownValue = 0;
    void OnBeforeSerialize() {}
    void OnAfterDeserialize() {}
};

// A class holding a list of itself: cut at the depth limit.
class TreeNode : public sys::Object
{
    BRUME_SCRIPT_CLASS(TreeNode, sys::Object)
public:
    sys::Ref<sys::List> children;
};

class WithReference : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(WithReference, MonoBehaviourWrapper)
public:
    Point numbers;
    sys::Ref<Inner> inner; // nested, but only numbers: left out of the reference list
    sys::Ref<GameObjectWrapper> target;
};
// The same layout with a reference of another engine class.
class WrongReference : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(WrongReference, MonoBehaviourWrapper)
public:
    Point numbers;
    sys::Ref<Inner> inner;
    sys::Ref<TransformWrapper> target;
};

class Layout : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(Layout, MonoBehaviourWrapper)
public:
    bool flag = false;
    int32_t number = 0;
    sys::Ref<sys::Array> shorts; // Int16[]
    Matrix4x4 matrix;
};

class BufferOwner : public sys::Object
{
    BRUME_SCRIPT_CLASS(BufferOwner, sys::Object)
public:
    BufferHolder holder;
    int32_t after = 0;
};

class Everything : public sys::Object
{
    BRUME_SCRIPT_CLASS(Everything, sys::Object)
public:
    bool b = false;
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    char16_t ch = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    sys::Ref<sys::String> text;
    Vector3 position;
    Color32 tint;
    sys::Ref<sys::Array> ints;   // int[]
    sys::Ref<sys::List> floats;  // List<float>
    sys::Ref<sys::Array> names;  // string[]
    Point point;
    BufferHolder holder;
    sys::Ref<Inner> inner;
    sys::Ref<sys::Array> inners;  // Inner[]
    sys::Ref<GameObjectWrapper> target;
    sys::Ref<sys::Array> targets; // GameObject[]
};

class CallbackNested : public sys::Object
{
    BRUME_SCRIPT_CLASS(CallbackNested, sys::Object)
public:
    int32_t value = 0;
    void OnBeforeSerialize();
    void OnAfterDeserialize();
};
class CallbackOwner : public sys::Object
{
    BRUME_SCRIPT_CLASS(CallbackOwner, sys::Object)
public:
    sys::Ref<CallbackNested> nested;
    int32_t value = 0;
    void OnBeforeSerialize();
    void OnAfterDeserialize();
};
// An engine class whose name does not fit 120 characters.
class LongNamed : public EngineObject
{
    BRUME_SCRIPT_CLASS(LongNamed, EngineObject)
};
extern const char* const kLongClassName;

class Shapes : public sys::Object
{
    BRUME_SCRIPT_CLASS(Shapes, sys::Object)
public:
    Vector3 position;
    Color color;
    Color32 tint;
    sys::Ref<GameObjectWrapper> target;
    sys::Ref<sys::List> numbers; // List<int>
    sys::Ref<LongNamed> far;
};
// Only a Vector3, to compare with a native Vector3f field.
class OnlyVector : public sys::Object
{
    BRUME_SCRIPT_CLASS(OnlyVector, sys::Object)
public:
    Vector3 position;
};

class RefNested : public sys::Object
{
    BRUME_SCRIPT_CLASS(RefNested, sys::Object)
public:
    sys::Ref<GameObjectWrapper> target;
};
class RemapOwner : public sys::Object
{
    BRUME_SCRIPT_CLASS(RemapOwner, sys::Object)
public:
    sys::Ref<GameObjectWrapper> first;
    sys::Ref<sys::Array> many;  // GameObject[]
    sys::Ref<RefNested> nested;
    sys::Ref<sys::Array> empty; // GameObject[]
    sys::Ref<TransformWrapper> component;
};
// An older layout of Layout: one more field, "number" under a former name.
class StoredLayout : public sys::Object
{
    BRUME_SCRIPT_CLASS(StoredLayout, sys::Object)
public:
    int32_t extra = 0;
    int32_t oldNumber = 0;
    bool flag = false;
    sys::Ref<sys::Array> shorts; // Int16[]
};
class EndianShape : public sys::Object
{
    BRUME_SCRIPT_CLASS(EndianShape, sys::Object)
public:
    int32_t number = 0;
    Color32 tint;
};
class JsonShape : public sys::Object
{
    BRUME_SCRIPT_CLASS(JsonShape, sys::Object)
public:
    int32_t number = 0;
    sys::Ref<sys::String> text;
    Vector3 position;
    sys::Ref<sys::Array> ints;   // int[]
    sys::Ref<sys::List> names;   // List<string>
    sys::Ref<Inner> inner;
    sys::Ref<sys::Array> inners; // Inner[]
    sys::Ref<GameObjectWrapper> target;
    BufferHolder holder;
};
// The core module's RectOffset: a handle on a native record of four insets
// (left, right, top, bottom), which it owns.
class RectOffset : public sys::Object
{
    BRUME_SCRIPT_CLASS(RectOffset, sys::Object)
public:
    RectOffset() : m_Record(reinterpret_cast<intptr_t>(new int32_t[4]{})) {}
    ~RectOffset() override { delete[] Insets(); }
    int32_t* Insets() const { return reinterpret_cast<int32_t*>(m_Record); }
    intptr_t m_Record;
};
class OffsetHolder : public sys::Object
{
    BRUME_SCRIPT_CLASS(OffsetHolder, sys::Object)
public:
    sys::Ref<RectOffset> padding;
    sys::Ref<RectOffset> margin;
    int32_t after = 0;
};
class StoredOffsets : public sys::Object
{
    BRUME_SCRIPT_CLASS(StoredOffsets, sys::Object)
public:
    OldInsets padding;
    int32_t after = 0;
};
class OffsetArray : public sys::Object
{
    BRUME_SCRIPT_CLASS(OffsetArray, sys::Object)
public:
    sys::Ref<sys::Array> offsets; // RectOffset[]
    int32_t after = 0;
};
class StoredOffsetArray : public sys::Object
{
    BRUME_SCRIPT_CLASS(StoredOffsetArray, sys::Object)
public:
    sys::Ref<sys::Array> offsets; // OldInsets[]
    int32_t after = 0;
};

// Arrays of nested values as stored by an older layout and as running.
class StoredPoints : public sys::Object
{
    BRUME_SCRIPT_CLASS(StoredPoints, sys::Object)
public:
    sys::Ref<sys::Array> points; // WidePoint[]
    sys::Ref<sys::Array> inners; // Inner[]
};
class Points : public sys::Object
{
    BRUME_SCRIPT_CLASS(Points, sys::Object)
public:
    sys::Ref<sys::Array> points; // Point[]
    sys::Ref<sys::Array> inners; // Inner[]
};
// Arrays and lists of engine values, and a layer mask, in JSON.
class JsonValues : public sys::Object
{
    BRUME_SCRIPT_CLASS(JsonValues, sys::Object)
public:
    sys::Ref<sys::Array> points; // Vector3[]
    sys::Ref<sys::List> tints;   // List<Color32>
    LayerMask mask;
};
} // namespace sftests

BRUME_SCRIPT_VALUE_TYPE(sftests::Vector3)
BRUME_SCRIPT_VALUE_TYPE(sftests::LayerMask)
BRUME_SCRIPT_VALUE_TYPE(sftests::WidePoint)
BRUME_SCRIPT_VALUE_TYPE(sftests::OldInsets)
BRUME_SCRIPT_VALUE_TYPE(sftests::Matrix4x4)
BRUME_SCRIPT_VALUE_TYPE(sftests::Color)
BRUME_SCRIPT_VALUE_TYPE(sftests::Color32)
BRUME_SCRIPT_VALUE_TYPE(sftests::Point)
BRUME_SCRIPT_VALUE_TYPE(sftests::FixedInts4)
BRUME_SCRIPT_VALUE_TYPE(sftests::BufferHolder)
BRUME_SCRIPT_VALUE_TYPE(sftests::LongEnum)
BRUME_SCRIPT_VALUE_TYPE(sftests::ExposedReference)
