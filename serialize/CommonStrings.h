#pragma once
// The fixed table of common names. Type trees store a name found here as its
// byte offset in the table with bit 31 set, and those offsets are written to
// serialized files: the list and its order are part of the file format.
// Class code names them through COMMON_STRING(id), a pointer into the table
// recognised by its address.
#include <cstddef>
#include <cstdint>

// X(identifier, text), in table order.
#define BRUME_COMMON_STRINGS(X) \
    X(AABB, "AABB") \
    X(AnimationClip, "AnimationClip") \
    X(AnimationCurve, "AnimationCurve") \
    X(AnimationState, "AnimationState") \
    X(Array, "Array") \
    X(Base, "Base") \
    X(BitField, "BitField") \
    X(bitset, "bitset") \
    X(bool, "bool") \
    X(char, "char") \
    X(ColorRGBA, "ColorRGBA") \
    X(Component, "Component") \
    X(data, "data") \
    X(deque, "deque") \
    X(double, "double") \
    X(dynamic_array, "dynamic_array") \
    X(FastPropertyName, "FastPropertyName") \
    X(first, "first") \
    X(float, "float") \
    X(Font, "Font") \
    X(GameObject, "GameObject") \
    X(Generic_Mono, "Generic Mono") \
    X(GradientNEW, "GradientNEW") \
    X(GUID, "GUID") \
    X(GUIStyle, "GUIStyle") \
    X(int, "int") \
    X(list, "list") \
    X(long_long, "long long") \
    X(map, "map") \
    X(Matrix4x4f, "Matrix4x4f") \
    X(MdFour, "MdFour") \
    X(MonoBehaviour, "MonoBehaviour") \
    X(MonoScript, "MonoScript") \
    X(m_ByteSize, "m_ByteSize") \
    X(m_Curve, "m_Curve") \
    X(m_EditorClassIdentifier, "m_EditorClassIdentifier") \
    X(m_EditorHideFlags, "m_EditorHideFlags") \
    X(m_Enabled, "m_Enabled") \
    X(m_ExtensionPtr, "m_ExtensionPtr") \
    X(m_GameObject, "m_GameObject") \
    X(m_Index, "m_Index") \
    X(m_IsArray, "m_IsArray") \
    X(m_IsStatic, "m_IsStatic") \
    X(m_MetaFlag, "m_MetaFlag") \
    X(m_Name, "m_Name") \
    X(m_ObjectHideFlags, "m_ObjectHideFlags") \
    X(m_PrefabInternal, "m_PrefabInternal") \
    X(m_PrefabParentObject, "m_PrefabParentObject") \
    X(m_Script, "m_Script") \
    X(m_StaticEditorFlags, "m_StaticEditorFlags") \
    X(m_Type, "m_Type") \
    X(m_Version, "m_Version") \
    X(Object, "Object") \
    X(pair, "pair") \
    X(PPtr_Component, "PPtr<Component>") \
    X(PPtr_GameObject, "PPtr<GameObject>") \
    X(PPtr_Material, "PPtr<Material>") \
    X(PPtr_MonoBehaviour, "PPtr<MonoBehaviour>") \
    X(PPtr_MonoScript, "PPtr<MonoScript>") \
    X(PPtr_Object, "PPtr<Object>") \
    X(PPtr_Prefab, "PPtr<Prefab>") \
    X(PPtr_Sprite, "PPtr<Sprite>") \
    X(PPtr_TextAsset, "PPtr<TextAsset>") \
    X(PPtr_Texture, "PPtr<Texture>") \
    X(PPtr_Texture2D, "PPtr<Texture2D>") \
    X(PPtr_Transform, "PPtr<Transform>") \
    X(Prefab, "Prefab") \
    X(Quaternionf, "Quaternionf") \
    X(Rectf, "Rectf") \
    X(RectInt, "RectInt") \
    X(RectOffset, "RectOffset") \
    X(second, "second") \
    X(set, "set") \
    X(short, "short") \
    X(size, "size") \
    X(SInt16, "SInt16") \
    X(SInt32, "SInt32") \
    X(SInt64, "SInt64") \
    X(SInt8, "SInt8") \
    X(staticvector, "staticvector") \
    X(string, "string") \
    X(TextAsset, "TextAsset") \
    X(TextMesh, "TextMesh") \
    X(Texture, "Texture") \
    X(Texture2D, "Texture2D") \
    X(Transform, "Transform") \
    X(TypelessData, "TypelessData") \
    X(UInt16, "UInt16") \
    X(UInt32, "UInt32") \
    X(UInt64, "UInt64") \
    X(UInt8, "UInt8") \
    X(unsigned_int, "unsigned int") \
    X(unsigned_long_long, "unsigned long long") \
    X(unsigned_short, "unsigned short") \
    X(vector, "vector") \
    X(Vector2f, "Vector2f") \
    X(Vector3f, "Vector3f") \
    X(Vector4f, "Vector4f") \
    X(m_ScriptingClassIdentifier, "m_ScriptingClassIdentifier") \
    X(Gradient, "Gradient") \
    X(Type_ptr, "Type*") \
    X(int2_storage, "int2_storage") \
    X(int3_storage, "int3_storage") \
    X(BoundsInt, "BoundsInt") \
    X(m_CorrespondingSourceObject, "m_CorrespondingSourceObject")

namespace CommonStrings
{
enum Index : uint32_t
{
#define BRUME_COMMON_STRING_INDEX(id, text) k##id,
    BRUME_COMMON_STRINGS(BRUME_COMMON_STRING_INDEX)
#undef BRUME_COMMON_STRING_INDEX
    kCount
};

// The names, each followed by a zero byte, then one more zero byte.
#define BRUME_COMMON_STRING_TEXT(id, text) text "\0"
inline constexpr char kBuffer[] = BRUME_COMMON_STRINGS(BRUME_COMMON_STRING_TEXT);
#undef BRUME_COMMON_STRING_TEXT
// Bytes of the names and their zeros, without the final zero.
constexpr uint32_t kBufferSize = sizeof(kBuffer) - 1;
static_assert(kBufferSize == 1121, "the common-string table is part of the file format");

struct OffsetTable
{
    uint32_t offsets[kCount];
};
constexpr OffsetTable MakeOffsetTable()
{
    OffsetTable table{};
    uint32_t offset = 0;
    for (uint32_t i = 0; i < kCount; ++i)
    {
        table.offsets[i] = offset;
        while (kBuffer[offset] != 0)
            ++offset;
        ++offset;
    }
    return table;
}
// Byte offset of each name in the table.
inline constexpr OffsetTable kOffsets = MakeOffsetTable();
static_assert(kOffsets.offsets[kint] == 222 && kOffsets.offsets[km_CorrespondingSourceObject] == 1093);

inline bool Contains(const char* text)
{
    // Compared as integers: pointers into other objects are not ordered.
    uintptr_t p = reinterpret_cast<uintptr_t>(text), base = reinterpret_cast<uintptr_t>(kBuffer);
    return p - base < kBufferSize;
}

// A text already in the table is returned as it is; otherwise the table's
// name with the same text, or null.
const char* Find(const char* text);
// Equal pointers into the table, or otherwise equal texts.
bool Equals(const char* a, const char* b);
} // namespace CommonStrings

#define COMMON_STRING(id) (&::CommonStrings::kBuffer[::CommonStrings::kOffsets.offsets[::CommonStrings::k##id]])
