#pragma once
// The defined members of enumeration classes, for System.Enum.IsDefined: an
// enumeration registers its values once, when its class is described.
#include <cstdint>
#include <initializer_list>

namespace sys
{
class Object;
class ScriptClass;

void RuntimeEnumSetValues(ScriptClass* enumClass, std::initializer_list<int64_t> values);
// True when the boxed value is a defined member of its own enumeration
// class; false for null, a non-enumeration or an undeclared value.
bool RuntimeEnumIsDefined(Object* boxed);
} // namespace sys
