#include "platform/scripting-runtime/ScriptClass.h"

#include <cstring>
#include <mutex>

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace sys
{
namespace
{
// Guards the building of classes and the image list. Recursive: describing a
// class asks for the classes its members name.
std::recursive_mutex& MetadataMutex()
{
    static std::recursive_mutex* mutex = new std::recursive_mutex();
    return *mutex;
}

std::vector<ScriptImage*>& Images()
{
    static std::vector<ScriptImage*>* images = new std::vector<ScriptImage*>();
    return *images;
}

const char* FileNameOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}
} // namespace

bool ScriptClass::IsSubclassOf(const ScriptClass* other, bool checkInterfaces) const
{
    if (other == nullptr)
        return false;
    for (const ScriptClass* klass = this; klass != nullptr; klass = klass->parent)
    {
        if (klass == other)
            return true;
        if (checkInterfaces && other->IsInterface())
            for (const ScriptClass* implemented : klass->interfaces)
                if (implemented == other || implemented->IsSubclassOf(other, true))
                    return true;
    }
    return false;
}

ScriptField* ScriptClass::FindField(const char* fieldName) const
{
    for (const ScriptClass* klass = this; klass != nullptr; klass = klass->parent)
        for (ScriptField* field : klass->fields)
            if (std::strcmp(field->name, fieldName) == 0)
                return field;
    return nullptr;
}

ScriptMethod* ScriptClass::FindMethod(const char* methodName, int parameterCount) const
{
    for (const ScriptClass* klass = this; klass != nullptr; klass = klass->parent)
        for (ScriptMethod* method : klass->methods)
            if (std::strcmp(method->name, methodName) == 0 &&
                (parameterCount < 0 || method->ParameterCount() == parameterCount))
                return method;
    return nullptr;
}

ScriptImage* RuntimeImageGetOrCreate(const char* assemblyName)
{
    std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
    for (ScriptImage* image : Images())
        if (std::strcmp(image->assemblyName, assemblyName) == 0)
            return image;
    ScriptImage* image = new ScriptImage();
    image->assemblyName = assemblyName;
    Images().push_back(image);
    return image;
}

void RuntimeImageAddClass(ScriptImage* image, ScriptClass* klass)
{
    std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
    image->classes.push_back(klass);
}

ScriptImage* RuntimeAssemblyFind(const char* assemblyName)
{
    if (assemblyName == nullptr || assemblyName[0] == '\0')
        return nullptr;
    RuntimeGetCorlib();
    std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
    for (ScriptImage* image : Images())
        if (std::strcmp(image->assemblyName, assemblyName) == 0)
            return image;
    const char* fileName = FileNameOf(assemblyName);
    for (ScriptImage* image : Images())
        if (std::strcmp(image->assemblyName, fileName) == 0)
            return image;
    return nullptr;
}

ScriptClass* RuntimeClassFromName(ScriptImage* image, const char* nameSpace, const char* name)
{
    if (image == nullptr || name == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
    for (ScriptClass* klass : image->classes)
        if (std::strcmp(klass->name, name) == 0 && std::strcmp(klass->nameSpace, nameSpace != nullptr ? nameSpace : "") == 0)
            return klass;
    return nullptr;
}

ScriptClass* RuntimeCorlibClass(const char* nameSpace, const char* name)
{
    return RuntimeClassFromName(RuntimeGetCorlib(), nameSpace, name);
}

ScriptMethod* RuntimeObjectGetVirtualMethod(Object* object, ScriptMethod* method)
{
    if (object == nullptr || method == nullptr || (method->flags & (kMethodVirtual | kMethodAbstract)) == 0)
        return method;
    for (ScriptClass* klass = object->GetClass(); klass != nullptr && klass != method->klass; klass = klass->parent)
        for (ScriptMethod* candidate : klass->methods)
            if (candidate->thunk != nullptr && std::strcmp(candidate->name, method->name) == 0 &&
                candidate->ParameterCount() == method->ParameterCount())
                return candidate;
    return method;
}

int32_t RuntimeClassValueSize(ScriptClass* klass)
{
    return klass != nullptr ? klass->valueSize : -1;
}

namespace detail
{
void DescribeOnce(ScriptClass& klass, std::atomic<uint8_t>& state, void (*describe)(ScriptClass&))
{
    if (state.load(std::memory_order_acquire) == 2)
        return;
    std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
    if (state.load(std::memory_order_relaxed) != 0)
        return; // built, or being built further up this thread's stack
    state.store(1, std::memory_order_relaxed);
    describe(klass);
    state.store(2, std::memory_order_release);
}

const char* ScriptNameOf(const char* cppName)
{
    const char* name = cppName;
    for (const char* p = cppName; *p != '\0'; ++p)
        if (p[0] == ':' && p[1] == ':')
            name = p + 2;
    return name;
}

void FinishClass(ScriptClass& klass)
{
    std::lock_guard<std::recursive_mutex> lock(MetadataMutex());
    if (klass.declaringClass != nullptr)
        klass.declaringClass->nested.push_back(&klass);
    else
        klass.image->classes.push_back(&klass);
}
} // namespace detail
} // namespace sys
