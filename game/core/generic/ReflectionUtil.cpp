#include "game/core/generic/ReflectionUtil.h"

#include <string>

#include "game/core/generic/List.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/ManagedStreamHelpers.h"
#include "scripting-api/Core/Object.h"

namespace game
{
namespace
{
constexpr uint32_t kFieldAccessMask = 0x7;

bool HoldsReference(const sys::ScriptField& field)
{
    if (field.type == nullptr || field.type->byRef)
        return false;
    switch (field.type->kind)
    {
        case sys::kTypeClass:
        case sys::kTypeObject:
        case sys::kTypeString:
        case sys::kTypeSZArray:
            return field.type->klass == nullptr || !field.type->klass->IsValueType();
        default:
            return false;
    }
}

// Engine objects must still have their native object; others only exist.
bool IsLive(sys::Object* value)
{
    if (value == nullptr)
        return false;
    if (value->IsInstanceOf(BrumeEngine::Object::StaticClass()))
        return BrumeEngine::Object::IsAlive(static_cast<BrumeEngine::Object*>(value));
    return true;
}
} // namespace

sys::Object* ReflectionUtil::FindField(sys::Object* owner, sys::ScriptClass* klass)
{
    if (owner == nullptr)
        RaiseNullReference();
    for (const sys::ScriptField* field : owner->GetClass()->fields)
    {
        if ((field->flags & kFieldAccessMask) != sys::kFieldPublic || (field->flags & sys::kFieldStatic) != 0 ||
            !HoldsReference(*field))
            continue;
        sys::Object* value = *reinterpret_cast<sys::Object**>(reinterpret_cast<char*>(owner) + field->offset);
        if (IsLive(value) && sys::RuntimeIsInstance(value, klass) != nullptr)
            return value;
    }
    std::string message = "No public field of the object holds a live ";
    message += klass->name;
    message += ".";
    sys::Raise(sys::Adopt(new BrumeEngine::ObjectMissingException(sys::String::NewUTF8(message.c_str()))));
}
} // namespace game
