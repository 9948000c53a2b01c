#pragma once
// Declarative attributes recording how a scripting member binds to native
// code. They carry data only; the validated string constructors raise
// ArgumentNullException for null and ArgumentException for empty text.
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace BrumeEngine::Bindings
{
class BindingHeaderAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(BindingHeaderAttribute, sys::Attribute)
public:
    BindingHeaderAttribute() = default;
    explicit BindingHeaderAttribute(sys::String* header);
    void set_Header(sys::String* value) { m_Header = value; }
    sys::Ref<sys::String> m_Header;
};

class BindingMethodAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(BindingMethodAttribute, sys::Attribute)
public:
    BindingMethodAttribute() = default;
    explicit BindingMethodAttribute(sys::String* name);
    BindingMethodAttribute(sys::String* name, bool isFreeFunction);
    BindingMethodAttribute(sys::String* name, bool isFreeFunction, bool isThreadSafe);
    void set_Name(sys::String* value) { m_Name = value; }
    void set_IsThreadSafe(bool value) { m_IsThreadSafe = value; }
    void set_IsFreeFunction(bool value) { m_IsFreeFunction = value; }
    void set_ThrowsException(bool value) { m_ThrowsException = value; }
    void set_HasExplicitThis(bool value) { m_HasExplicitThis = value; }

    sys::Ref<sys::String> m_Name;
    bool m_IsThreadSafe = false;
    bool m_IsFreeFunction = false;
    bool m_ThrowsException = false;
    bool m_HasExplicitThis = false;
};

class BindingFreeFunctionAttribute : public BindingMethodAttribute
{
    BRUME_SCRIPT_CLASS(BindingFreeFunctionAttribute, BindingMethodAttribute)
public:
    BindingFreeFunctionAttribute() { m_IsFreeFunction = true; }
    explicit BindingFreeFunctionAttribute(sys::String* name) : BindingMethodAttribute(name) { m_IsFreeFunction = true; }
    BindingFreeFunctionAttribute(sys::String* name, bool isThreadSafe) : BindingFreeFunctionAttribute(name)
    {
        m_IsThreadSafe = isThreadSafe;
    }
};

class BindingPropertyAttribute : public BindingMethodAttribute
{
    BRUME_SCRIPT_CLASS(BindingPropertyAttribute, BindingMethodAttribute)
public:
    BindingPropertyAttribute() = default;
    explicit BindingPropertyAttribute(sys::String* name) : BindingMethodAttribute(name) {}
    BindingPropertyAttribute(sys::String* name, bool isFreeFunction, int32_t targetType)
        : BindingMethodAttribute(name, isFreeFunction), m_TargetType(targetType)
    {
    }
    void set_TargetType(int32_t value) { m_TargetType = value; }
    int32_t m_TargetType = 0;
};

class BindingNameAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(BindingNameAttribute, sys::Attribute)
public:
    BindingNameAttribute() = default;
    explicit BindingNameAttribute(sys::String* name);
    void set_Name(sys::String* value) { m_Name = value; }
    sys::Ref<sys::String> m_Name;
};

class BindingConditionAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(BindingConditionAttribute, sys::Attribute)
public:
    BindingConditionAttribute() = default;
    explicit BindingConditionAttribute(sys::String* condition) : m_Condition(condition), m_Enabled(true) {}
    BindingConditionAttribute(sys::String* condition, sys::String* stub)
        : m_Condition(condition), m_StubReturnStatement(stub), m_Enabled(true)
    {
    }
    void set_Condition(sys::String* value) { m_Condition = value; }
    void set_StubReturnStatement(sys::String* value) { m_StubReturnStatement = value; }
    void set_Enabled(bool value) { m_Enabled = value; }
    sys::Ref<sys::String> m_Condition;
    sys::Ref<sys::String> m_StubReturnStatement;
    bool m_Enabled = false;
};

class BindingTypeAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(BindingTypeAttribute, sys::Attribute)
public:
    BindingTypeAttribute() = default;
    explicit BindingTypeAttribute(int32_t mode) : m_CodegenOptions(mode) {}
    explicit BindingTypeAttribute(sys::String* header);
    BindingTypeAttribute(int32_t mode, sys::String* intermediateStructureName)
        : m_IntermediateScriptingStructName(intermediateStructureName), m_CodegenOptions(mode)
    {
    }
    void set_Header(sys::String* value) { m_Header = value; }
    void set_IntermediateScriptingStructName(sys::String* value) { m_IntermediateScriptingStructName = value; }
    void set_CodegenOptions(int32_t value) { m_CodegenOptions = value; }
    sys::Ref<sys::String> m_Header;
    sys::Ref<sys::String> m_IntermediateScriptingStructName;
    int32_t m_CodegenOptions = 0;
};

class BindingStaticAccessorAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(BindingStaticAccessorAttribute, sys::Attribute)
public:
    BindingStaticAccessorAttribute() = default;
    BindingStaticAccessorAttribute(sys::String* accessor, int32_t kind) : m_Accessor(accessor), m_Type(kind) {}
    void set_Accessor(sys::String* value) { m_Accessor = value; }
    void set_Type(int32_t value) { m_Type = value; }
    sys::Ref<sys::String> m_Accessor;
    int32_t m_Type = 0;
};

class BindingClassAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(BindingClassAttribute, sys::Attribute)
public:
    BindingClassAttribute() = default;
    // The declaration is "class " followed by the name.
    explicit BindingClassAttribute(sys::String* name);
    BindingClassAttribute(sys::String* name, sys::String* declaration) : m_Name(name), m_Declaration(declaration) {}
    void set_Name(sys::String* value) { m_Name = value; }
    void set_Declaration(sys::String* value) { m_Declaration = value; }
    sys::Ref<sys::String> m_Name;
    sys::Ref<sys::String> m_Declaration;
};

class BindingMarkerAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(BindingMarkerAttribute, sys::Attribute)
public:
    BindingMarkerAttribute() = default;
    explicit BindingMarkerAttribute(sys::String* name) : m_Name(name) {}
    void set_Name(sys::String* value) { m_Name = value; }
    void set_First(bool value) { m_First = value; }
    void set_Second(bool value) { m_Second = value; }
    sys::Ref<sys::String> m_Name;
    bool m_First = false;
    bool m_Second = false;
};

class AssetExtensionAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(AssetExtensionAttribute, sys::Attribute)
public:
    AssetExtensionAttribute() = default;
    AssetExtensionAttribute(sys::String* preferred, sys::Array* further) : m_Preferred(preferred), m_Further(further) {}
    sys::Ref<sys::String> m_Preferred;
    sys::Ref<sys::Array> m_Further;
};

// The module list is not kept.
class ModuleVisibilityAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(ModuleVisibilityAttribute, sys::Attribute)
public:
    ModuleVisibilityAttribute() = default;
    explicit ModuleVisibilityAttribute(sys::Array* /*moduleNames*/) {}
};
// The rule by which a native method's result type is chosen, as text;
// ToString gives it back.
class ResultTypeRuleAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(ResultTypeRuleAttribute, sys::Attribute)
public:
    ResultTypeRuleAttribute() = default;
    explicit ResultTypeRuleAttribute(sys::String* rule) : m_Rule(rule) {}
    sys::String* ToString() const { return m_Rule.Get(); }
    sys::Ref<sys::String> m_Rule;
};
} // namespace BrumeEngine::Bindings

namespace BrumeEngine
{
// The API version a module was written against.
class ApiVersionAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(ApiVersionAttribute, sys::Attribute)
public:
    ApiVersionAttribute() = default;
    explicit ApiVersionAttribute(sys::String* version) : m_Version(version) {}
    sys::Ref<sys::String> m_Version;
};

// The class library's object stack, nothing added (empty, capacity 16).
class ObjectStack : public sys::Stack
{
    BRUME_SCRIPT_CLASS(ObjectStack, sys::Stack)
};
} // namespace BrumeEngine
