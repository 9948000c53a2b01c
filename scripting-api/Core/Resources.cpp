#include "scripting-api/Core/Resources.h"

#include "Runtime/Export/ResourcesBindings.h"
#include "scripting-api/Core/AsyncOperation.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/ScriptableObject.h"

namespace BrumeEngine
{
namespace ResourcesCalls
{
BRUME_RESOURCES_BINDINGS(BRUME_SCRIPT_SLOT)
} // namespace ResourcesCalls

sys::Array* Resources::FindObjectsOfTypeAll(sys::TypeObject* type)
{
    return ResourcesCalls::FindObjectsOfTypeAll(type);
}

BrumeEngine::Object* Resources::Load(sys::String* path)
{
    return Load(path, TypeOfClass<BrumeEngine::Object>());
}

BrumeEngine::Object* Resources::Load(sys::String* path, sys::TypeObject* systemTypeInstance)
{
    return static_cast<BrumeEngine::Object*>(ResourcesCalls::Load(path, systemTypeInstance));
}

sys::Array* Resources::LoadAll(sys::String* path, sys::TypeObject* systemTypeInstance)
{
    return ResourcesCalls::LoadAll(path, systemTypeInstance);
}

BrumeEngine::Object* Resources::GetBuiltinResource(sys::TypeObject* type, sys::String* path)
{
    return static_cast<BrumeEngine::Object*>(ResourcesCalls::GetBuiltinResource(type, path));
}

AsyncOperation* Resources::UnloadUnusedAssets()
{
    return static_cast<AsyncOperation*>(ResourcesCalls::UnloadUnusedAssets());
}
} // namespace BrumeEngine

using namespace BrumeEngine;
BRUME_SCRIPT_CLASS_IMPL(Resources, "BrumeEngine.CoreModule.dll", "BrumeEngine", [](sys::ClassBuilder<Resources>&) {})
