#include "Runtime/Mono/tests/ScriptFieldTestClasses.h"

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace
{
constexpr const char* kCore = "BrumeEngine.CoreModule.dll";
constexpr const char* kGame = "Game.dll";

sys::ScriptType* ArrayOfType(sys::ScriptClass* element)
{
    return &sys::Array::ClassOf(element, 1)->byValue;
}
sys::ScriptType* ListOfType(sys::ScriptClass* element)
{
    return &sys::List::ClassOf(element)->byValue;
}
sys::ScriptClass* FixedBufferAttribute()
{
    return sys::RuntimeCorlibClass("System.Runtime.CompilerServices", "FixedBufferAttribute");
}
} // namespace

using namespace sftests;

BRUME_SCRIPT_VALUE_TYPE_IMPL(sftests::Vector3, kCore, "BrumeEngine", [](sys::ClassBuilder<sftests::Vector3>& c) {
    c.Field("x", &sftests::Vector3::x).Field("y", &sftests::Vector3::y).Field("z", &sftests::Vector3::z);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(sftests::Matrix4x4, kCore, "BrumeEngine", [](sys::ClassBuilder<sftests::Matrix4x4>&) {})
BRUME_SCRIPT_VALUE_TYPE_IMPL(sftests::Color, kCore, "BrumeEngine", [](sys::ClassBuilder<sftests::Color>&) {})
BRUME_SCRIPT_VALUE_TYPE_IMPL(sftests::Color32, kCore, "BrumeEngine", [](sys::ClassBuilder<sftests::Color32>&) {})
BRUME_SCRIPT_VALUE_TYPE_IMPL(sftests::LayerMask, kCore, "BrumeEngine", [](sys::ClassBuilder<sftests::LayerMask>&) {})
BRUME_SCRIPT_VALUE_TYPE_IMPL(sftests::Point, kGame, "", [](sys::ClassBuilder<sftests::Point>& c) {
    c.Flags(sys::kClassSerializable).Field("a", &Point::a).Field("b", &Point::b);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(sftests::FixedInts4, kGame, "", [](sys::ClassBuilder<sftests::FixedInts4>& c) {
    c.Field("FixedElementField", &FixedInts4::FixedElementField, &sys::ValueClass<int32_t>::Get()->byValue);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(sftests::BufferHolder, kGame, "", [](sys::ClassBuilder<sftests::BufferHolder>& c) {
    c.Flags(sys::kClassSerializable).Field("values", &BufferHolder::values).Attribute(FixedBufferAttribute());
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(sftests::LongEnum, kGame, "", [](sys::ClassBuilder<sftests::LongEnum>& c) {
    c.Kind(sys::kKindEnum);
    c.Class().elementClass = sys::ValueClass<int64_t>::Get();
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(sftests::ExposedReference, kCore, "BrumeEngine",
                             [](sys::ClassBuilder<sftests::ExposedReference>& c) {
                                 c.Name("ExposedReference`1").Kind(sys::kKindGenericInstance).Flags(sys::kClassSerializable);
                                 c.Field("id", &sftests::ExposedReference::id);
                             })

BRUME_SCRIPT_CLASS_IMPL(SerializeField, kCore, "BrumeEngine", [](sys::ClassBuilder<SerializeField>&) {})
BRUME_SCRIPT_CLASS_IMPL(SerializePrivateVariables, kCore, "BrumeEngine",
                        [](sys::ClassBuilder<SerializePrivateVariables>&) {})
BRUME_SCRIPT_CLASS_IMPL(ISerializationCallbackReceiver, kCore, "BrumeEngine",
                        [](sys::ClassBuilder<ISerializationCallbackReceiver>& c) {
                            c.Flags(sys::kClassInterface | sys::kClassAbstract)
                                .AbstractMethod<void()>("OnBeforeSerialize")
                                .AbstractMethod<void()>("OnAfterDeserialize");
                        })
BRUME_SCRIPT_CLASS_IMPL(GameObjectWrapper, kCore, "BrumeEngine",
                        [](sys::ClassBuilder<GameObjectWrapper>& c) { c.Name("GameObject"); })
BRUME_SCRIPT_CLASS_IMPL(TransformWrapper, kCore, "BrumeEngine",
                        [](sys::ClassBuilder<TransformWrapper>& c) { c.Name("Transform"); })

BRUME_SCRIPT_CLASS_IMPL(Inner, kGame, "", [](sys::ClassBuilder<Inner>& c) {
    c.Flags(sys::kClassSerializable).Field("value", &Inner::value).Field("next", &Inner::next);
})
BRUME_SCRIPT_CLASS_IMPL(NotSerializable, kGame, "",
                        [](sys::ClassBuilder<NotSerializable>& c) { c.Field("value", &NotSerializable::value); })
BRUME_SCRIPT_CLASS_IMPL(Selection, kGame, "", [](sys::ClassBuilder<Selection>& c) {
    c.Field("publicInt", &Selection::publicInt)
        .Field("privateInt", &Selection::privateInt, sys::kFieldPrivate)
        .Field("serializedPrivate", &Selection::serializedPrivate, sys::kFieldPrivate)
        .Attribute<SerializeField>()
        .Field("readOnly", &Selection::readOnly, sys::kFieldPublic | 0x20)
        .Field("isStatic", &Selection::isStatic, sys::kFieldPublic | sys::kFieldStatic)
        .Field("notSerialized", &Selection::notSerialized, sys::kFieldPublic | sys::kFieldNotSerialized)
        .Field("a.b", &Selection::dotted)
        .Field("self", &Selection::self)
        .Field("engineSelf", &Selection::engineSelf)
        .Field("point", &Selection::point)
        .Field("plain", &Selection::plain)
        .Field("exposed", &Selection::exposed)
        .Field("serializable", &Selection::serializable)
        .Field("longEnum", &Selection::longEnum);
})
BRUME_SCRIPT_CLASS_IMPL(PrivateVariables, kGame, "", [](sys::ClassBuilder<PrivateVariables>& c) {
    c.Attribute<SerializePrivateVariables>().Field("hidden", &PrivateVariables::hidden, sys::kFieldPrivate);
})
BRUME_SCRIPT_CLASS_IMPL(Base, kGame, "", [](sys::ClassBuilder<Base>& c) { c.Field("baseValue", &Base::baseValue); })
BRUME_SCRIPT_CLASS_IMPL(Derived, kGame, "", [](sys::ClassBuilder<Derived>& c) {
    c.Implements(ISerializationCallbackReceiver::StaticClass())
        .Field("ownValue", &Derived::ownValue)
        .Method("OnBeforeSerialize", &Derived::OnBeforeSerialize)
        .Method("OnAfterDeserialize", &Derived::OnAfterDeserialize);
})
BRUME_SCRIPT_CLASS_IMPL(TreeNode, kGame, "", [](sys::ClassBuilder<TreeNode>& c) {
    c.Flags(sys::kClassSerializable).Field("children", &TreeNode::children, ListOfType(TreeNode::StaticClass()));
})
BRUME_SCRIPT_CLASS_IMPL(WithReference, kGame, "", [](sys::ClassBuilder<WithReference>& c) {
    c.Field("numbers", &WithReference::numbers)
        .Field("inner", &WithReference::inner)
        .Field("target", &WithReference::target);
})
BRUME_SCRIPT_CLASS_IMPL(WrongReference, kGame, "", [](sys::ClassBuilder<WrongReference>& c) {
    c.Field("numbers", &WrongReference::numbers)
        .Field("inner", &WrongReference::inner)
        .Field("target", &WrongReference::target);
})
BRUME_SCRIPT_CLASS_IMPL(Layout, kGame, "", [](sys::ClassBuilder<Layout>& c) {
    c.Field("flag", &Layout::flag)
        .Field("number", &Layout::number)
        .Field("shorts", &Layout::shorts, ArrayOfType(sys::ValueClass<int16_t>::Get()))
        .Field("matrix", &Layout::matrix);
})
BRUME_SCRIPT_CLASS_IMPL(BufferOwner, kGame, "", [](sys::ClassBuilder<BufferOwner>& c) {
    c.Field("holder", &BufferOwner::holder).Field("after", &BufferOwner::after);
})
BRUME_SCRIPT_CLASS_IMPL(Everything, kGame, "", [](sys::ClassBuilder<Everything>& c) {
    c.Field("b", &Everything::b)
        .Field("i8", &Everything::i8)
        .Field("u8", &Everything::u8)
        .Field("i16", &Everything::i16)
        .Field("u16", &Everything::u16)
        .Field("ch", &Everything::ch)
        .Field("i32", &Everything::i32)
        .Field("u32", &Everything::u32)
        .Field("i64", &Everything::i64)
        .Field("u64", &Everything::u64)
        .Field("f", &Everything::f)
        .Field("d", &Everything::d)
        .Field("text", &Everything::text)
        .Field("position", &Everything::position)
        .Field("tint", &Everything::tint)
        .Field("ints", &Everything::ints, ArrayOfType(sys::ValueClass<int32_t>::Get()))
        .Field("floats", &Everything::floats, ListOfType(sys::ValueClass<float>::Get()))
        .Field("names", &Everything::names, ArrayOfType(sys::String::StaticClass()))
        .Field("point", &Everything::point)
        .Field("holder", &Everything::holder)
        .Field("inner", &Everything::inner)
        .Field("inners", &Everything::inners, ArrayOfType(Inner::StaticClass()))
        .Field("target", &Everything::target)
        .Field("targets", &Everything::targets, ArrayOfType(GameObjectWrapper::StaticClass()));
})

void CallbackNested::OnBeforeSerialize()
{
    sctests::Log().push_back("nested:OnBeforeSerialize");
}
void CallbackNested::OnAfterDeserialize()
{
    sctests::Log().push_back("nested:OnAfterDeserialize");
}
void CallbackOwner::OnBeforeSerialize()
{
    sctests::Log().push_back("owner:OnBeforeSerialize");
}
void CallbackOwner::OnAfterDeserialize()
{
    sctests::Log().push_back("owner:OnAfterDeserialize");
}
BRUME_SCRIPT_CLASS_IMPL(CallbackNested, kGame, "", [](sys::ClassBuilder<CallbackNested>& c) {
    c.Flags(sys::kClassSerializable)
        .Implements(ISerializationCallbackReceiver::StaticClass())
        .Field("value", &CallbackNested::value)
        .Method("OnBeforeSerialize", &CallbackNested::OnBeforeSerialize)
        .Method("OnAfterDeserialize", &CallbackNested::OnAfterDeserialize);
})
BRUME_SCRIPT_CLASS_IMPL(CallbackOwner, kGame, "", [](sys::ClassBuilder<CallbackOwner>& c) {
    c.Implements(ISerializationCallbackReceiver::StaticClass())
        .Field("nested", &CallbackOwner::nested)
        .Field("value", &CallbackOwner::value)
        .Method("OnBeforeSerialize", &CallbackOwner::OnBeforeSerialize)
        .Method("OnAfterDeserialize", &CallbackOwner::OnAfterDeserialize);
})

const char* const sftests::kLongClassName =
    "AVeryLongEngineClassNameThatGoesOnAndOnPastTheOldBufferOfOneHundredAndTwentyEightBytesInWhichReferenceTypeNames"
    "WereComposedBefore";
BRUME_SCRIPT_CLASS_IMPL(LongNamed, kCore, "BrumeEngine",
                        [](sys::ClassBuilder<LongNamed>& c) { c.Name(sftests::kLongClassName); })
BRUME_SCRIPT_CLASS_IMPL(Shapes, kGame, "", [](sys::ClassBuilder<Shapes>& c) {
    c.Field("position", &Shapes::position)
        .Field("color", &Shapes::color)
        .Field("tint", &Shapes::tint)
        .Field("target", &Shapes::target)
        .Field("numbers", &Shapes::numbers, ListOfType(sys::ValueClass<int32_t>::Get()))
        .Field("far", &Shapes::far);
})
BRUME_SCRIPT_CLASS_IMPL(OnlyVector, kGame, "",
                        [](sys::ClassBuilder<OnlyVector>& c) { c.Field("position", &OnlyVector::position); })
BRUME_SCRIPT_CLASS_IMPL(RefNested, kGame, "", [](sys::ClassBuilder<RefNested>& c) {
    c.Flags(sys::kClassSerializable).Field("target", &RefNested::target);
})
BRUME_SCRIPT_CLASS_IMPL(RemapOwner, kGame, "", [](sys::ClassBuilder<RemapOwner>& c) {
    c.Field("first", &RemapOwner::first)
        .Field("many", &RemapOwner::many, ArrayOfType(GameObjectWrapper::StaticClass()))
        .Field("nested", &RemapOwner::nested)
        .Field("empty", &RemapOwner::empty, ArrayOfType(GameObjectWrapper::StaticClass()))
        .Field("component", &RemapOwner::component);
})
BRUME_SCRIPT_CLASS_IMPL(StoredLayout, kGame, "", [](sys::ClassBuilder<StoredLayout>& c) {
    c.Field("extra", &StoredLayout::extra)
        .Field("oldNumber", &StoredLayout::oldNumber)
        .Field("flag", &StoredLayout::flag)
        .Field("shorts", &StoredLayout::shorts, ArrayOfType(sys::ValueClass<int16_t>::Get()));
})
BRUME_SCRIPT_CLASS_IMPL(EndianShape, kGame, "", [](sys::ClassBuilder<EndianShape>& c) {
    c.Field("number", &EndianShape::number).Field("tint", &EndianShape::tint);
})
BRUME_SCRIPT_CLASS_IMPL(RectOffset, kCore, "BrumeEngine", [](sys::ClassBuilder<RectOffset>&) {})
BRUME_SCRIPT_VALUE_TYPE_IMPL(sftests::OldInsets, kGame, "", [](sys::ClassBuilder<sftests::OldInsets>& c) {
    c.Flags(sys::kClassSerializable)
        .Field("m_Left", &OldInsets::m_Left)
        .Field("m_Right", &OldInsets::m_Right)
        .Field("m_Bottom", &OldInsets::m_Bottom);
})
BRUME_SCRIPT_CLASS_IMPL(OffsetHolder, kGame, "", [](sys::ClassBuilder<OffsetHolder>& c) {
    c.Field("padding", &OffsetHolder::padding).Field("margin", &OffsetHolder::margin).Field("after", &OffsetHolder::after);
})
BRUME_SCRIPT_CLASS_IMPL(StoredOffsets, kGame, "", [](sys::ClassBuilder<StoredOffsets>& c) {
    c.Field("padding", &StoredOffsets::padding).Field("after", &StoredOffsets::after);
})
BRUME_SCRIPT_CLASS_IMPL(OffsetArray, kGame, "", [](sys::ClassBuilder<OffsetArray>& c) {
    c.Field("offsets", &OffsetArray::offsets, ArrayOfType(RectOffset::StaticClass())).Field("after", &OffsetArray::after);
})
BRUME_SCRIPT_CLASS_IMPL(StoredOffsetArray, kGame, "", [](sys::ClassBuilder<StoredOffsetArray>& c) {
    c.Field("offsets", &StoredOffsetArray::offsets, ArrayOfType(sys::ValueClass<sftests::OldInsets>::Get()))
        .Field("after", &StoredOffsetArray::after);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(sftests::WidePoint, kGame, "", [](sys::ClassBuilder<sftests::WidePoint>& c) {
    c.Flags(sys::kClassSerializable).Field("a", &WidePoint::a).Field("extra", &WidePoint::extra).Field("b", &WidePoint::b);
})
BRUME_SCRIPT_CLASS_IMPL(StoredPoints, kGame, "", [](sys::ClassBuilder<StoredPoints>& c) {
    c.Field("points", &StoredPoints::points, ArrayOfType(sys::ValueClass<sftests::WidePoint>::Get()))
        .Field("inners", &StoredPoints::inners, ArrayOfType(Inner::StaticClass()));
})
BRUME_SCRIPT_CLASS_IMPL(Points, kGame, "", [](sys::ClassBuilder<Points>& c) {
    c.Field("points", &Points::points, ArrayOfType(sys::ValueClass<sftests::Point>::Get()))
        .Field("inners", &Points::inners, ArrayOfType(Inner::StaticClass()));
})
BRUME_SCRIPT_CLASS_IMPL(JsonValues, kGame, "", [](sys::ClassBuilder<JsonValues>& c) {
    c.Field("points", &JsonValues::points, ArrayOfType(sys::ValueClass<sftests::Vector3>::Get()))
        .Field("tints", &JsonValues::tints, ListOfType(sys::ValueClass<sftests::Color32>::Get()))
        .Field("mask", &JsonValues::mask);
})
BRUME_SCRIPT_CLASS_IMPL(JsonShape, kGame, "", [](sys::ClassBuilder<JsonShape>& c) {
    c.Field("number", &JsonShape::number)
        .Field("text", &JsonShape::text)
        .Field("position", &JsonShape::position)
        .Field("ints", &JsonShape::ints, ArrayOfType(sys::ValueClass<int32_t>::Get()))
        .Field("names", &JsonShape::names, ListOfType(sys::String::StaticClass()))
        .Field("inner", &JsonShape::inner)
        .Field("inners", &JsonShape::inners, ArrayOfType(Inner::StaticClass()))
        .Field("target", &JsonShape::target)
        .Field("holder", &JsonShape::holder);
})
