#pragma once
// The class factories and static registration behind
// BRUME_IMPLEMENT_OBJECT_CLASS (included from Object.h).
#include <type_traits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/TypeAttributes.h"

template<typename T>
Object* ProduceObjectOfClass(MemLabelId label, ObjectCreationMode mode)
{
    return BRUME_NEW_ALIGNED(T, label, 16)(label, mode);
}

template<typename T, bool Abstract>
constexpr ObjectFactory ObjectFactoryFor()
{
    if constexpr (Abstract || std::is_abstract_v<T>)
        return nullptr;
    else
        return &ProduceObjectOfClass<T>;
}

// Registers the descriptor from a static initialiser.
struct ObjectClassRegistration
{
    explicit ObjectClassRegistration(const TypeRegistrationDescriptor& descriptor);
};

#define BRUME_OBJECT_CONCAT2(a, b) a##b
#define BRUME_OBJECT_CONCAT(a, b) BRUME_OBJECT_CONCAT2(a, b)

// __COUNTER__ keeps the names apart when several sources share one jumbo unit.
#define BRUME_IMPLEMENT_OBJECT_CLASS(Class, Base, nameText, namespaceText, classID, isAbstract, init, postInit, cleanup) \
    BRUME_IMPLEMENT_OBJECT_CLASS_N(__COUNTER__, Class, Base, nameText, namespaceText, "Core", classID, isAbstract,     \
                                   init, postInit, cleanup)
// A class of a feature module: its scripting wrapper class is looked up in
// "BrumeEngine.<module>Module.dll".
#define BRUME_IMPLEMENT_MODULE_OBJECT_CLASS(Class, Base, nameText, namespaceText, moduleText, classID, isAbstract,      \
                                            init, postInit, cleanup)                                                   \
    BRUME_IMPLEMENT_OBJECT_CLASS_N(__COUNTER__, Class, Base, nameText, namespaceText, moduleText, classID, isAbstract, \
                                   init, postInit, cleanup)
#define BRUME_IMPLEMENT_OBJECT_CLASS_N(n, Class, Base, nameText, namespaceText, moduleText, classID, isAbstract, init,   \
                                       postInit, cleanup)                                                              \
    BRUME_IMPLEMENT_OBJECT_CLASS_ATTRIBUTES_N(n, Class, Base, nameText, namespaceText, moduleText, classID, isAbstract, \
                                              init, postInit, cleanup, nullptr, 0)
// A class whose objects stored under an older class id load as this class.
#define BRUME_IMPLEMENT_OBJECT_CLASS_WITH_FORMER_ID(Class, Base, nameText, namespaceText, classID, formerID, isAbstract, \
                                                    init, postInit, cleanup)                                           \
    BRUME_IMPLEMENT_OBJECT_CLASS_FORMER_ID_N(__COUNTER__, Class, Base, nameText, namespaceText, classID, formerID,      \
                                             isAbstract, init, postInit, cleanup)
#define BRUME_IMPLEMENT_OBJECT_CLASS_FORMER_ID_N(n, Class, Base, nameText, namespaceText, classID, formerID, isAbstract, \
                                                 init, postInit, cleanup)                                              \
    namespace                                                                                                          \
    {                                                                                                                  \
    const int32_t BRUME_OBJECT_CONCAT(g_FormerClassId, n) = formerID;                                                  \
    const TypeAttribute BRUME_OBJECT_CONCAT(g_FormerClassIdAttribute, n) = {TypeAttributeKind::FormerClassId,          \
                                                                           &BRUME_OBJECT_CONCAT(g_FormerClassId, n)};  \
    const void* const BRUME_OBJECT_CONCAT(g_ClassAttributes, n)[] = {&BRUME_OBJECT_CONCAT(g_FormerClassIdAttribute, n)}; \
    }                                                                                                                  \
    BRUME_IMPLEMENT_OBJECT_CLASS_ATTRIBUTES_N(n, Class, Base, nameText, namespaceText, "Core", classID, isAbstract,     \
                                              init, postInit, cleanup, BRUME_OBJECT_CONCAT(g_ClassAttributes, n), 1)
#define BRUME_IMPLEMENT_OBJECT_CLASS_ATTRIBUTES_N(n, Class, Base, nameText, namespaceText, moduleText, classID,         \
                                                  isAbstract, init, postInit, cleanup, attributes, attributeCount)     \
    TypeRecord Class::s_TypeRecord;                                                                                    \
    namespace                                                                                                          \
    {                                                                                                                  \
    const TypeRegistrationDescriptor BRUME_OBJECT_CONCAT(g_TypeDescriptor, n) = {                                      \
        {Base, ObjectFactoryFor<Class, isAbstract>(), nameText, namespaceText, moduleText, classID,                    \
         static_cast<int32_t>(sizeof(Class)), kUndefinedRuntimeTypeIndex, 0, static_cast<uint8_t>(isAbstract), 0,     \
         {0, 0}, attributes, attributeCount},                                                                          \
        &Class::s_TypeRecord,                                                                                          \
        init,                                                                                                          \
        postInit,                                                                                                      \
        cleanup};                                                                                                      \
    const ObjectClassRegistration BRUME_OBJECT_CONCAT(g_TypeRegistration, n)(                                          \
        BRUME_OBJECT_CONCAT(g_TypeDescriptor, n));                                                                     \
    }
