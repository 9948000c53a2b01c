#include "scripting-api/JSONSerialize/JsonUtility.h"

#include <string>

#include "Runtime/Export/JsonUtilityBindings.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/MonoBehaviour.h"
#include "scripting-api/Core/Object.h"
#include "scripting-api/Core/ScriptableObject.h"

namespace BrumeEngine
{
namespace JsonUtilityCalls
{
BRUME_JSON_UTILITY_BINDINGS(BRUME_SCRIPT_SLOT)
} // namespace JsonUtilityCalls

sys::String* JsonUtility::ToJson(sys::Object* obj, bool prettyPrint)
{
    if (obj == nullptr)
        return sys::String::NewUTF8("");
    if (obj->IsInstanceOf(Object::StaticClass()) && !obj->IsInstanceOf(MonoBehaviour::StaticClass()) &&
        !obj->IsInstanceOf(ScriptableObject::StaticClass()))
        RaiseArgumentException("JsonUtility only writes plain classes, script components and scriptable objects, "
                               "not other engine types.");
    return JsonUtilityCalls::ToJsonInternal(obj, prettyPrint);
}

sys::Object* JsonUtility::FromJson(sys::String* json, sys::TypeObject* type)
{
    if (json == nullptr || json->Length() == 0)
        return nullptr;
    if (type == nullptr)
        RaiseArgumentNullException("type");
    sys::ScriptClass* klass = type->Class();
    if ((klass->flags & sys::kClassAbstract) != 0 || klass->IsSubclassOf(Object::StaticClass(), false))
    {
        const std::string message = std::string("Cannot make a new instance of '") + klass->name +
                                    "' from JSON: the type is abstract or an engine object.";
        RaiseArgumentException(message.c_str());
    }
    return JsonUtilityCalls::FromJsonInternal(json, nullptr, type);
}
} // namespace BrumeEngine
