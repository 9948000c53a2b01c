#include "serialize/ScriptFieldShapes.h"

namespace
{
constexpr uint32_t kMathFlag = 0x200000;

#define FLOAT_CHILD(name, index) {name, "float", 4, 0, (index) * 4, nullptr}
#define INT_CHILD(name, index) {name, "int", 4, 0, (index) * 4, nullptr}

const ScriptValueChild kXY[] = {FLOAT_CHILD("x", 0), FLOAT_CHILD("y", 1)};
const ScriptValueChild kXYZ[] = {FLOAT_CHILD("x", 0), FLOAT_CHILD("y", 1), FLOAT_CHILD("z", 2)};
const ScriptValueChild kXYZW[] = {FLOAT_CHILD("x", 0), FLOAT_CHILD("y", 1), FLOAT_CHILD("z", 2), FLOAT_CHILD("w", 3)};
const ScriptValueChild kIntXY[] = {INT_CHILD("x", 0), INT_CHILD("y", 1)};
const ScriptValueChild kIntXYZ[] = {INT_CHILD("x", 0), INT_CHILD("y", 1), INT_CHILD("z", 2)};
const ScriptValueChild kRGBA[] = {{"r", "float", 4, 1, 0, nullptr},
                                  {"g", "float", 4, 1, 4, nullptr},
                                  {"b", "float", 4, 1, 8, nullptr},
                                  {"a", "float", 4, 1, 12, nullptr}};
const ScriptValueChild kRGBA32[] = {{"rgba", "unsigned int", 4, 1, 0, nullptr}};
const ScriptValueChild kRectf[] = {FLOAT_CHILD("x", 0), FLOAT_CHILD("y", 1), FLOAT_CHILD("width", 2),
                                   FLOAT_CHILD("height", 3)};
const ScriptValueChild kRectInt[] = {INT_CHILD("x", 0), INT_CHILD("y", 1), INT_CHILD("width", 2),
                                     INT_CHILD("height", 3)};
// Children eRC (row R, column C) from a matrix kept column by column.
const ScriptValueChild kMatrix[] = {
    FLOAT_CHILD("e00", 0), FLOAT_CHILD("e01", 4), FLOAT_CHILD("e02", 8),  FLOAT_CHILD("e03", 12),
    FLOAT_CHILD("e10", 1), FLOAT_CHILD("e11", 5), FLOAT_CHILD("e12", 9),  FLOAT_CHILD("e13", 13),
    FLOAT_CHILD("e20", 2), FLOAT_CHILD("e21", 6), FLOAT_CHILD("e22", 10), FLOAT_CHILD("e23", 14),
    FLOAT_CHILD("e30", 3), FLOAT_CHILD("e31", 7), FLOAT_CHILD("e32", 11), FLOAT_CHILD("e33", 15)};
const ScriptValueChild kBits[] = {{"m_Bits", "unsigned int", 4, 0x400001, 0, nullptr}};
const ScriptValueChild kPropertyName[] = {INT_CHILD("id", 0)};
const ScriptValueChild kInsets[] = {INT_CHILD("m_Left", 0), INT_CHILD("m_Right", 1), INT_CHILD("m_Top", 2),
                                    INT_CHILD("m_Bottom", 3)};

#undef FLOAT_CHILD
#undef INT_CHILD

const ScriptValueShape kVector2 = {"Vector2f", 1, kMathFlag, kXY, 2, false, 8};
const ScriptValueShape kVector3 = {"Vector3f", 1, kMathFlag, kXYZ, 3, false, 12};
const ScriptValueShape kVector4 = {"Vector4f", 1, kMathFlag, kXYZW, 4, false, 16};
const ScriptValueShape kVector2Int = {"int2_storage", 1, kMathFlag, kIntXY, 2, false, 8};
const ScriptValueShape kVector3Int = {"int3_storage", 1, kMathFlag, kIntXYZ, 3, false, 12};
const ScriptValueShape kQuaternion = {"Quaternionf", 1, kMathFlag, kXYZW, 4, false, 16};
const ScriptValueShape kColor = {"ColorRGBA", 1, kMathFlag, kRGBA, 4, false, 16};
const ScriptValueShape kColor32 = {"ColorRGBA", 2, 0, kRGBA32, 1, false, 4};
const ScriptValueChild kAABB[] = {{"m_Center", nullptr, 12, 0, 0, &kVector3}, {"m_Extent", nullptr, 12, 0, 12, &kVector3}};
const ScriptValueChild kBoundsIntChildren[] = {{"m_Position", nullptr, 12, 0, 0, &kVector3Int},
                                               {"m_Size", nullptr, 12, 0, 12, &kVector3Int}};
const ScriptValueShape kBounds = {"AABB", 1, 0, kAABB, 2, false, 24};
const ScriptValueShape kBoundsInt = {"BoundsInt", 1, 0, kBoundsIntChildren, 2, false, 24};
const ScriptValueShape kRect = {"Rectf", 2, 0, kRectf, 4, false, 16};
const ScriptValueShape kRectIntShape = {"RectInt", 1, 0, kRectInt, 4, false, 16};
const ScriptValueShape kMatrix4x4 = {"Matrix4x4f", 1, 0, kMatrix, 16, false, 64};
const ScriptValueShape kLayerMask = {"BitField", 2, 0, kBits, 1, false, 4};
const ScriptValueShape kPropertyNameShape = {"string", 1, 0, kPropertyName, 1, true, 4};
const ScriptValueShape kRectOffsetShape = {"RectOffset", 1, 0, kInsets, 4, false, 16};
} // namespace

ScriptPrimitiveShape ScriptFieldPrimitiveShape(ScriptFieldHandledType type)
{
    switch (type)
    {
    case kHandledInt32: return {"int", 4};
    case kHandledBoolean:
    case kHandledByte: return {"UInt8", 1};
    case kHandledSingle: return {"float", 4};
    case kHandledInt16: return {"SInt16", 2};
    case kHandledInt64: return {"SInt64", 8};
    case kHandledChar:
    case kHandledUInt16: return {"UInt16", 2};
    case kHandledSByte: return {"SInt8", 1};
    case kHandledUInt32: return {"unsigned int", 4};
    case kHandledUInt64: return {"UInt64", 8};
    case kHandledDouble: return {"double", 8};
    default: return {nullptr, 0};
    }
}

const ScriptValueShape* ScriptFieldValueShape(ScriptFieldHandledType type)
{
    switch (type)
    {
    case kHandledVector3: return &kVector3;
    case kHandledVector3Int: return &kVector3Int;
    case kHandledVector2: return &kVector2;
    case kHandledVector2Int: return &kVector2Int;
    case kHandledQuaternion: return &kQuaternion;
    case kHandledColor: return &kColor;
    case kHandledBounds: return &kBounds;
    case kHandledBoundsInt: return &kBoundsInt;
    case kHandledVector4: return &kVector4;
    case kHandledRect: return &kRect;
    case kHandledRectInt: return &kRectIntShape;
    case kHandledMatrix4x4: return &kMatrix4x4;
    case kHandledColor32: return &kColor32;
    case kHandledLayerMask: return &kLayerMask;
    case kHandledPropertyName: return &kPropertyNameShape;
    default: return nullptr;
    }
}

const ScriptValueShape* ScriptFieldReferenceValueShape(ScriptFieldHandledType type)
{
    return type == kHandledRectOffset ? &kRectOffsetShape : nullptr;
}

ScriptFieldHandledType ScriptFieldHandledTypeOf(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return kHandledTypeCount;
    for (int i = 0; i < kHandledTypeCount; ++i)
        if (ScriptFieldHandledClass(ScriptFieldHandledType(i)) == klass)
            return ScriptFieldHandledType(i);
    return kHandledTypeCount;
}
