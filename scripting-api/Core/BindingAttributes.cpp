#include "scripting-api/Core/BindingAttributes.h"

#include <string>

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine::Bindings
{
namespace
{
sys::String* Validated(sys::String* value, const char* parameterName)
{
    if (value == nullptr)
        RaiseArgumentNullException(parameterName);
    if (value->Length() == 0)
        RaiseArgumentException("The binding name cannot be empty.", parameterName);
    return value;
}
} // namespace

BindingHeaderAttribute::BindingHeaderAttribute(sys::String* header) : m_Header(Validated(header, "header"))
{
}
BindingMethodAttribute::BindingMethodAttribute(sys::String* name) : m_Name(Validated(name, "name"))
{
}
BindingMethodAttribute::BindingMethodAttribute(sys::String* name, bool isFreeFunction) : BindingMethodAttribute(name)
{
    m_IsFreeFunction = isFreeFunction;
}
BindingMethodAttribute::BindingMethodAttribute(sys::String* name, bool isFreeFunction, bool isThreadSafe)
    : BindingMethodAttribute(name, isFreeFunction)
{
    m_IsThreadSafe = isThreadSafe;
}
BindingNameAttribute::BindingNameAttribute(sys::String* name) : m_Name(Validated(name, "name"))
{
}
BindingTypeAttribute::BindingTypeAttribute(sys::String* header) : m_Header(Validated(header, "header")), m_CodegenOptions(0)
{
}
BindingClassAttribute::BindingClassAttribute(sys::String* name) : m_Name(name)
{
    std::string declaration = "class ";
    if (name != nullptr)
    {
        std::string utf8(static_cast<size_t>(name->Length()) * 3 + 1, '\0');
        size_t written = 0;
        if (sys::ConvertUTF16ToUTF8(name->Chars(), name->Length(), utf8.data(), &written))
            declaration.append(utf8.data(), written);
    }
    m_Declaration = sys::String::NewUTF8(declaration.c_str());
}
} // namespace BrumeEngine::Bindings

using namespace BrumeEngine::Bindings;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
constexpr const char* kNamespace = "BrumeEngine.Bindings";
} // namespace
#define BRUME_ATTRIBUTE_CLASS(Type) BRUME_SCRIPT_CLASS_IMPL(Type, kCoreModule, kNamespace, [](sys::ClassBuilder<Type>&) {})
BRUME_ATTRIBUTE_CLASS(BindingHeaderAttribute)
BRUME_ATTRIBUTE_CLASS(BindingMethodAttribute)
BRUME_ATTRIBUTE_CLASS(BindingFreeFunctionAttribute)
BRUME_ATTRIBUTE_CLASS(BindingPropertyAttribute)
BRUME_ATTRIBUTE_CLASS(BindingNameAttribute)
BRUME_ATTRIBUTE_CLASS(BindingConditionAttribute)
BRUME_ATTRIBUTE_CLASS(BindingTypeAttribute)
BRUME_ATTRIBUTE_CLASS(BindingStaticAccessorAttribute)
BRUME_ATTRIBUTE_CLASS(BindingClassAttribute)
BRUME_ATTRIBUTE_CLASS(BindingMarkerAttribute)
BRUME_ATTRIBUTE_CLASS(AssetExtensionAttribute)
BRUME_ATTRIBUTE_CLASS(ModuleVisibilityAttribute)
BRUME_SCRIPT_CLASS_IMPL(ResultTypeRuleAttribute, kCoreModule, kNamespace,
                        [](sys::ClassBuilder<ResultTypeRuleAttribute>& c) {
                            c.Field("m_Rule", &ResultTypeRuleAttribute::m_Rule, sys::kFieldPrivate);
                        })
#undef BRUME_ATTRIBUTE_CLASS
BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::ApiVersionAttribute, kCoreModule, "BrumeEngine",
                        [](sys::ClassBuilder<BrumeEngine::ApiVersionAttribute>& c) {
                            c.Field("m_Version", &BrumeEngine::ApiVersionAttribute::m_Version, sys::kFieldPrivate);
                        })
BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::ObjectStack, kCoreModule, "BrumeEngine",
                        [](sys::ClassBuilder<BrumeEngine::ObjectStack>&) {})
