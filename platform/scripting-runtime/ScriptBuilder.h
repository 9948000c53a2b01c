#pragma once
// Declaring scripting classes: BRUME_SCRIPT_CLASS_IMPL and
// BRUME_SCRIPT_VALUE_TYPE_IMPL with a ClassBuilder that lists what is reached
// by name (fields, methods, attributes). Include only in the source files that
// declare classes: the thunk templates live here.
//
//   class TitleScreen : public BrumeEngine::MonoBehaviour {
//       BRUME_SCRIPT_CLASS(TitleScreen, BrumeEngine::MonoBehaviour)
//     public:
//       sys::Ref<BrumeEngine::GameObject> m_Logo;
//       void Update();
//   };
//   BRUME_SCRIPT_CLASS_IMPL(TitleScreen, "Game.dll", "", [](sys::ClassBuilder<TitleScreen>& c) {
//       c.Field("m_Logo", &TitleScreen::m_Logo).Method("Update", &TitleScreen::Update);
//   })
#include <atomic>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace sys
{
namespace detail
{
// Ref<T> and classes derived from it (sys::Routine).
template <class T>
struct RefTarget
{
    using type = void;
};
template <class T>
    requires requires { typename T::ScriptRefTarget; }
struct RefTarget<T>
{
    using type = typename T::ScriptRefTarget;
};

template <class T>
constexpr bool kIsObject = std::is_base_of_v<Object, T>;
template <class T>
constexpr bool kIsRef = !std::is_void_v<typename RefTarget<T>::type>;
template <class V>
concept HasValueClass = requires { ValueClass<V>::Get(); };

template <class V>
ScriptClass* ValueClassOf()
{
    if constexpr (HasValueClass<V>)
        return ValueClass<V>::Get();
    else if constexpr (std::is_enum_v<V>)
        return ValueClass<std::underlying_type_t<V>>::Get();
    else
        static_assert(HasValueClass<V>, "declare the value type with BRUME_SCRIPT_VALUE_TYPE");
}

ScriptClass* VoidClass();

// The type handle of a C++ parameter, field or result type.
template <class A>
ScriptType* TypeOf()
{
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_void_v<D>)
        return &VoidClass()->byValue;
    else if constexpr (kIsRef<D>)
        return &RefTarget<D>::type::StaticClass()->byValue;
    else if constexpr (std::is_pointer_v<D>)
    {
        using P = std::remove_cv_t<std::remove_pointer_t<D>>;
        if constexpr (kIsObject<P>)
            return &P::StaticClass()->byValue;
        else if constexpr (std::is_pointer_v<P> && kIsObject<std::remove_cv_t<std::remove_pointer_t<P>>>)
            return &std::remove_cv_t<std::remove_pointer_t<P>>::StaticClass()->byReference;
        else if constexpr (kIsRef<P>)
            return &RefTarget<P>::type::StaticClass()->byReference;
        else if constexpr (std::is_void_v<P>)
            return &ValueClassOf<void*>()->byValue;
        else
            return &ValueClassOf<P>()->byReference;
    }
    else
        return &ValueClassOf<D>()->byValue;
}

// One argument pointer to a C++ argument: reference types arrive as the
// object, value types as their address, X** as the address of a reference
// variable.
template <class A>
decltype(auto) FromArgument(void* argument)
{
    using D = std::remove_cvref_t<A>;
    if constexpr (kIsRef<D>)
        return D(static_cast<typename RefTarget<D>::type*>(static_cast<Object*>(argument)));
    else if constexpr (std::is_pointer_v<D> && kIsObject<std::remove_cv_t<std::remove_pointer_t<D>>>)
        return static_cast<D>(static_cast<Object*>(argument));
    else if constexpr (std::is_pointer_v<D>)
        return static_cast<D>(argument);
    else
        return *static_cast<D*>(argument);
}

template <class R>
Object* ToResult(R&& result)
{
    using D = std::remove_cvref_t<R>;
    if constexpr (kIsRef<D>)
        return result.Get();
    else if constexpr (std::is_pointer_v<D> && kIsObject<std::remove_cv_t<std::remove_pointer_t<D>>>)
        return const_cast<Object*>(static_cast<const Object*>(result));
    else
        return ValueClassOf<D>()->box(&result);
}

template <class T>
T* ReceiverOf(void* receiver)
{
    if constexpr (kIsObject<T>)
        return static_cast<T*>(static_cast<Object*>(receiver));
    else
        return static_cast<T*>(receiver);
}

template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R (*)(A...)>
{
    using Result = R;
    using Class = void;
    using F = R (*)(A...);
    static std::vector<ScriptType*> Parameters() { return {TypeOf<A>()...}; }
    template <size_t... I>
    static Object* Call(F fn, void*, void** args, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>)
            return fn(FromArgument<A>(args[I])...), nullptr;
        else
            return ToResult(fn(FromArgument<A>(args[I])...));
    }
    static constexpr size_t kCount = sizeof...(A);
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)>
{
};
#define BRUME_MEMBER_SIGNATURE(Qualifiers)                                                                             \
    template <class T, class R, class... A>                                                                            \
    struct Signature<R (T::*)(A...) Qualifiers>                                                                        \
    {                                                                                                                  \
        using Result = R;                                                                                              \
        using Class = T;                                                                                               \
        using F = R (T::*)(A...) Qualifiers;                                                                           \
        static std::vector<ScriptType*> Parameters() { return {TypeOf<A>()...}; }                                      \
        template <size_t... I>                                                                                         \
        static Object* Call(F fn, void* receiver, void** args, std::index_sequence<I...>)                              \
        {                                                                                                              \
            T* self = ReceiverOf<T>(receiver);                                                                         \
            if (self == nullptr)                                                                                       \
                ThrowNullReference();                                                                                  \
            if constexpr (std::is_void_v<R>)                                                                           \
                return (self->*fn)(FromArgument<A>(args[I])...), nullptr;                                             \
            else                                                                                                       \
                return ToResult((self->*fn)(FromArgument<A>(args[I])...));                                             \
        }                                                                                                              \
        static constexpr size_t kCount = sizeof...(A);                                                                 \
    };
BRUME_MEMBER_SIGNATURE()
BRUME_MEMBER_SIGNATURE(const)
BRUME_MEMBER_SIGNATURE(noexcept)
BRUME_MEMBER_SIGNATURE(const noexcept)
#undef BRUME_MEMBER_SIGNATURE

template <class F>
Object* Thunk(const ScriptMethod& method, void* receiver, void** arguments)
{
    F fn;
    std::memcpy(&fn, method.callable, sizeof(F));
    using S = Signature<F>;
    return S::Call(fn, receiver, arguments, std::make_index_sequence<S::kCount>());
}

// Builds a class once per process; a re-entrant call from its own
// description (a field of its own type) sees the partly built class.
void DescribeOnce(ScriptClass& klass, std::atomic<uint8_t>& state, void (*describe)(ScriptClass&));
// Name after the last "::" of a C++ name.
const char* ScriptNameOf(const char* cppName);
// Adds a described class to its image (or to its declaring class).
void FinishClass(ScriptClass& klass);
ScriptClass* ValueTypeBaseClass();

struct Registrar
{
    explicit Registrar(ScriptClass* (*get)()) { get(); }
};
} // namespace detail

template <class T>
class ClassBuilder
{
public:
    explicit ClassBuilder(ScriptClass& klass) : m_Class(klass) {}
    ScriptClass& Class() { return m_Class; }

    template <class M>
    ClassBuilder& Field(const char* name, M T::*member, uint32_t flags = kFieldPublic)
    {
        return Field(name, member, detail::TypeOf<M>(), flags);
    }

    // A field whose scripting type the C++ member does not say: a typed
    // array or list held in a Ref<Array> or Ref<List>, a fixed buffer's
    // element.
    template <class M>
    ClassBuilder& Field(const char* name, M T::*member, ScriptType* type, uint32_t flags = kFieldPublic)
    {
        alignas(T) static unsigned char probe[sizeof(T)];
        const T* object = reinterpret_cast<const T*>(probe);
        const char* address = reinterpret_cast<const char*>(&(object->*member));
        ScriptField* field = new ScriptField();
        field->name = name;
        field->parent = &m_Class;
        field->type = type;
        field->offset = static_cast<int32_t>(address - reinterpret_cast<const char*>(probe)) +
                        (detail::kIsObject<T> ? 0 : static_cast<int32_t>(sizeof(Object)));
        field->flags = flags;
        m_Class.fields.push_back(field);
        m_LastField = field;
        m_LastMethod = nullptr;
        return *this;
    }

    template <class F>
    ClassBuilder& Method(const char* name, F function, uint32_t flags = 0)
    {
        static_assert(sizeof(F) <= sizeof(ScriptMethod::callable), "function pointer too large");
        using S = detail::Signature<F>;
        ScriptMethod* method = NewMethod(name, S::Parameters(), detail::TypeOf<typename S::Result>(), flags);
        if constexpr (std::is_void_v<typename S::Class>)
            method->flags |= kMethodStatic;
        method->thunk = &detail::Thunk<F>;
        std::memcpy(method->callable, &function, sizeof(F));
        return *this;
    }

    // A method without a body here (interfaces, abstract methods): calls
    // dispatch on the receiver's class. Signature given as R(A...).
    template <class Sig>
    ClassBuilder& AbstractMethod(const char* name)
    {
        using S = detail::Signature<Sig*>;
        NewMethod(name, S::Parameters(), detail::TypeOf<typename S::Result>(), kMethodAbstract | kMethodVirtual);
        return *this;
    }

    // An attribute on the last field or method added, else on the class.
    ClassBuilder& Attribute(ScriptClass* attribute)
    {
        if (m_LastField != nullptr)
            m_LastField->attributes.push_back(attribute);
        else if (m_LastMethod != nullptr)
            m_LastMethod->attributes.push_back(attribute);
        else
            m_Class.attributes.push_back(attribute);
        return *this;
    }
    template <class A>
    ClassBuilder& Attribute()
    {
        return Attribute(A::StaticClass());
    }
    ClassBuilder& Flags(uint32_t flags)
    {
        m_Class.flags |= flags;
        return *this;
    }
    ClassBuilder& Kind(uint32_t kind)
    {
        m_Class.kind |= kind;
        return *this;
    }
    // Script name when it differs from the C++ one ("List`1").
    ClassBuilder& Name(const char* name)
    {
        m_Class.name = name;
        return *this;
    }
    template <class Outer>
    ClassBuilder& NestedIn()
    {
        m_Class.declaringClass = Outer::StaticClass();
        return *this;
    }
    ClassBuilder& Implements(ScriptClass* interfaceClass)
    {
        m_Class.interfaces.push_back(interfaceClass);
        return *this;
    }

private:
    ScriptMethod* NewMethod(const char* name, std::vector<ScriptType*> parameters, ScriptType* result, uint32_t flags)
    {
        ScriptMethod* method = new ScriptMethod();
        method->name = name;
        method->klass = &m_Class;
        method->parameters = std::move(parameters);
        method->returnType = result;
        method->flags = flags;
        m_Class.methods.push_back(method);
        m_LastMethod = method;
        m_LastField = nullptr;
        return method;
    }

    ScriptClass& m_Class;
    ScriptField* m_LastField = nullptr;
    ScriptMethod* m_LastMethod = nullptr;
};

namespace detail
{
template <class T>
void SetupClass(ScriptClass& klass, const char* assembly, const char* nameSpace, const char* cppName)
{
    klass.name = ScriptNameOf(cppName);
    klass.nameSpace = nameSpace;
    klass.image = RuntimeImageGetOrCreate(assembly);
    klass.byValue = {kTypeClass, false, &klass};
    klass.byReference = {kTypeClass, true, &klass};
    if constexpr (kIsObject<T>)
    {
        if constexpr (!std::is_same_v<T, Object>)
            klass.parent = T::ScriptBase::StaticClass();
        klass.instanceSize = static_cast<int32_t>(sizeof(T));
        klass.valueSize = 8;
        if constexpr (std::is_abstract_v<T>)
            klass.flags |= kClassAbstract;
        else if constexpr (std::is_default_constructible_v<T>)
            klass.factory = []() -> Object* { return new T(); };
    }
    else
    {
        klass.parent = ValueTypeBaseClass();
        klass.kind |= kKindValueType;
        klass.flags |= kClassSealed;
        klass.instanceSize = static_cast<int32_t>(sizeof(Object) + sizeof(T));
        klass.valueSize = static_cast<int32_t>(sizeof(T));
        klass.byValue.kind = kTypeValueType;
        klass.byReference.kind = kTypeValueType;
        klass.box = [](const void* value) -> Object* { return Box(*static_cast<const T*>(value)); };
        if constexpr (!std::is_trivially_destructible_v<T>)
            klass.destroyValue = [](void* value) { static_cast<T*>(value)->~T(); };
        if constexpr (std::is_default_constructible_v<T>)
            klass.factory = []() -> Object* { return Box(T{}); };
    }
}

template <class T, class F>
void Describe(ScriptClass& klass, const char* assembly, const char* nameSpace, const char* cppName, F describe)
{
    SetupClass<T>(klass, assembly, nameSpace, cppName);
    ClassBuilder<T> builder(klass);
    describe(builder);
    FinishClass(klass);
}
} // namespace detail
} // namespace sys

#define BRUME_SCRIPT_CONCAT_INNER(a, b) a##b
#define BRUME_SCRIPT_CONCAT(a, b) BRUME_SCRIPT_CONCAT_INNER(a, b)

// The body of a class getter: the class is described once, on first use.
#define BRUME_SCRIPT_CLASS_GETTER_BODY(Type, Assembly, NameSpace, ...)                                                 \
    {                                                                                                                  \
        static ::sys::ScriptClass s_Class;                                                                             \
        static std::atomic<uint8_t> s_State{0};                                                                        \
        ::sys::detail::DescribeOnce(s_Class, s_State, [](::sys::ScriptClass& klass) {                                  \
            ::sys::detail::Describe<Type>(klass, Assembly, NameSpace, #Type, __VA_ARGS__);                             \
        });                                                                                                            \
        return &s_Class;                                                                                               \
    }

// Type: the C++ class (its script name is the part after the last "::");
// then the assembly, the namespace and a callable taking ClassBuilder<Type>&.
#define BRUME_SCRIPT_CLASS_IMPL(Type, Assembly, NameSpace, ...)                                                        \
    ::sys::ScriptClass* Type::StaticClass() BRUME_SCRIPT_CLASS_GETTER_BODY(Type, Assembly, NameSpace, __VA_ARGS__)     \
    static ::sys::detail::Registrar BRUME_SCRIPT_CONCAT(s_ScriptClassRegistrar, __LINE__)(&Type::StaticClass);

// A value type declared with BRUME_SCRIPT_VALUE_TYPE(Type) in its header.
#define BRUME_SCRIPT_VALUE_TYPE_IMPL(Type, Assembly, NameSpace, ...)                                                   \
    ::sys::ScriptClass* sys::ValueClass<Type>::Get() BRUME_SCRIPT_CLASS_GETTER_BODY(Type, Assembly, NameSpace, __VA_ARGS__) \
    static ::sys::detail::Registrar BRUME_SCRIPT_CONCAT(s_ScriptClassRegistrar, __LINE__)(&sys::ValueClass<Type>::Get);
