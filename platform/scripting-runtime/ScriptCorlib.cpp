#include "platform/scripting-runtime/ScriptCorlib.h"

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace sys
{
namespace
{
constexpr const char* kCorlib = "mscorlib.dll";

template <class V>
Object* BoxOf(const void* value)
{
    return Box(*static_cast<const V*>(value));
}
template <class V>
Object* BoxDefault()
{
    return Box(V{});
}

// Corlib classes without a C++ class of their own.
struct PlainClasses
{
    ScriptClass voidClass, valueType, enumClass, array, iEnumerator, iDisposable, iList, iDictionary, hashtable,
        arrayList, dateTime, attributeUsage, fixedBuffer;
    ScriptClass boolean, character, sbyte, byte, int16, uint16, int32, uint32, int64, uint64, single, dbl, intPtr;
};

ScriptClass* Plain(ScriptClass& klass, const char* nameSpace, const char* name, ScriptClass* parent, uint32_t flags = 0,
                   uint32_t kind = 0, int32_t valueSize = 8, uint8_t typeKind = kTypeClass)
{
    klass.name = name;
    klass.nameSpace = nameSpace;
    klass.image = RuntimeImageGetOrCreate(kCorlib);
    klass.parent = parent;
    klass.flags = kClassPublic | flags;
    klass.kind = kind;
    klass.valueSize = valueSize;
    klass.instanceSize = (kind & kKindValueType) ? 16 + valueSize : 16;
    klass.byValue = {typeKind, false, &klass};
    klass.byReference = {typeKind, true, &klass};
    detail::FinishClass(klass);
    return &klass;
}

template <class V>
void Primitive(ScriptClass& klass, const char* name, ScriptClass* valueType, uint8_t typeKind)
{
    Plain(klass, "System", name, valueType, kClassSealed, kKindValueType, static_cast<int32_t>(sizeof(V)), typeKind);
    klass.box = &BoxOf<V>;
    klass.factory = &BoxDefault<V>;
}

void BuildPlains(ScriptClass&);

PlainClasses& PlainStorage()
{
    static PlainClasses* plains = new PlainClasses();
    return *plains;
}

// Built once; a re-entrant call while building (a signature naming a
// primitive) gets the storage, whose addresses are already final.
PlainClasses& Plains()
{
    static std::atomic<uint8_t> state{0};
    PlainClasses& p = PlainStorage();
    detail::DescribeOnce(p.voidClass, state, &BuildPlains);
    return p;
}

void BuildPlains(ScriptClass&)
{
    PlainClasses* p = &PlainStorage();
    ScriptClass* object = Object::StaticClass();
    Plain(p->voidClass, "System", "Void", nullptr, kClassSealed, kKindValueType, 0, kTypeVoid);
    p->voidClass.instanceSize = 16;
    ScriptClass* valueType = Plain(p->valueType, "System", "ValueType", object, kClassAbstract);
    Primitive<bool>(p->boolean, "Boolean", valueType, kTypeBoolean);
    Primitive<char16_t>(p->character, "Char", valueType, kTypeChar);
    Primitive<int8_t>(p->sbyte, "SByte", valueType, kTypeI1);
    Primitive<uint8_t>(p->byte, "Byte", valueType, kTypeU1);
    Primitive<int16_t>(p->int16, "Int16", valueType, kTypeI2);
    Primitive<uint16_t>(p->uint16, "UInt16", valueType, kTypeU2);
    Primitive<int32_t>(p->int32, "Int32", valueType, kTypeI4);
    Primitive<uint32_t>(p->uint32, "UInt32", valueType, kTypeU4);
    Primitive<int64_t>(p->int64, "Int64", valueType, kTypeI8);
    Primitive<uint64_t>(p->uint64, "UInt64", valueType, kTypeU8);
    Primitive<float>(p->single, "Single", valueType, kTypeR4);
    Primitive<double>(p->dbl, "Double", valueType, kTypeR8);
    Primitive<void*>(p->intPtr, "IntPtr", valueType, kTypeIntPtr);
    Plain(p->enumClass, "System", "Enum", valueType, kClassAbstract);
    Plain(p->array, "System", "Array", object, kClassAbstract);
    ScriptClass* enumerator =
        Plain(p->iEnumerator, "System.Collections", "IEnumerator", nullptr, kClassInterface | kClassAbstract);
    ClassBuilder<Object>(*enumerator)
        .AbstractMethod<bool()>("MoveNext")
        .AbstractMethod<Object*()>("get_Current")
        .AbstractMethod<void()>("Reset");
    ClassBuilder<Object>(*Plain(p->iDisposable, "System", "IDisposable", nullptr, kClassInterface | kClassAbstract))
        .AbstractMethod<void()>("Dispose");
    Plain(p->iList, "System.Collections", "IList", nullptr, kClassInterface | kClassAbstract);
    Plain(p->iDictionary, "System.Collections", "IDictionary", nullptr, kClassInterface | kClassAbstract);
    Plain(p->hashtable, "System.Collections", "Hashtable", object);
    Plain(p->arrayList, "System.Collections", "ArrayList", object);
    Plain(p->dateTime, "System", "DateTime", valueType, kClassSealed, kKindValueType, 8, kTypeValueType);
    Plain(p->attributeUsage, "System", "AttributeUsageAttribute", Attribute::StaticClass(), kClassSealed);
    Plain(p->fixedBuffer, "System.Runtime.CompilerServices", "FixedBufferAttribute", Attribute::StaticClass(),
          kClassSealed);
}
} // namespace

#define BRUME_CORLIB_VALUE_CLASS(V, member)                                                                            \
    ScriptClass* ValueClass<V>::Get() { return &Plains().member; }
BRUME_CORLIB_VALUE_CLASS(bool, boolean)
BRUME_CORLIB_VALUE_CLASS(char16_t, character)
BRUME_CORLIB_VALUE_CLASS(int8_t, sbyte)
BRUME_CORLIB_VALUE_CLASS(uint8_t, byte)
BRUME_CORLIB_VALUE_CLASS(int16_t, int16)
BRUME_CORLIB_VALUE_CLASS(uint16_t, uint16)
BRUME_CORLIB_VALUE_CLASS(int32_t, int32)
BRUME_CORLIB_VALUE_CLASS(uint32_t, uint32)
BRUME_CORLIB_VALUE_CLASS(int64_t, int64)
BRUME_CORLIB_VALUE_CLASS(uint64_t, uint64)
BRUME_CORLIB_VALUE_CLASS(float, single)
BRUME_CORLIB_VALUE_CLASS(double, dbl)
BRUME_CORLIB_VALUE_CLASS(void*, intPtr)
#undef BRUME_CORLIB_VALUE_CLASS

namespace detail
{
ScriptClass* VoidClass()
{
    return &Plains().voidClass;
}
ScriptClass* ValueTypeBaseClass()
{
    return &Plains().valueType;
}
} // namespace detail

ScriptClass* Array::StaticClass()
{
    return &Plains().array;
}

ScriptImage* RuntimeGetCorlib()
{
    static ScriptImage* corlib = [] {
        Plains();
        // Classes with C++ types of their own are made here too, so that
        // lookups by name find them before any code has used them.
        String::StaticClass();
        TypeObject::StaticClass();
        Exception::StaticClass();
        ArgumentNullException::StaticClass();
        ArgumentOutOfRangeException::StaticClass();
        NullReferenceException::StaticClass();
        InvalidOperationException::StaticClass();
        IndexOutOfRangeException::StaticClass();
        OutOfMemoryException::StaticClass();
        MissingMethodException::StaticClass();
        NotSupportedException::StaticClass();
        InvalidCastException::StaticClass();
        ArrayTypeMismatchException::StaticClass();
        EndOfStreamException::StaticClass();
        List::StaticClass();
        return RuntimeImageGetOrCreate(kCorlib);
    }();
    return corlib;
}

BRUME_SCRIPT_CLASS_IMPL(Object, kCorlib, "System", [](ClassBuilder<Object>& c) {
    c.Class().byValue.kind = kTypeObject;
    c.Class().byReference.kind = kTypeObject;
})
BRUME_SCRIPT_CLASS_IMPL(String, kCorlib, "System", [](ClassBuilder<String>& c) {
    c.Flags(kClassSealed).Field("m_stringLength", &String::m_Length, kFieldPrivate);
    c.Class().byValue.kind = kTypeString;
    c.Class().byReference.kind = kTypeString;
})
BRUME_SCRIPT_CLASS_IMPL(TypeObject, kCorlib, "System", [](ClassBuilder<TypeObject>& c) { c.Name("Type"); })
BRUME_SCRIPT_CLASS_IMPL(Attribute, kCorlib, "System", [](ClassBuilder<Attribute>& c) { c.Flags(kClassAbstract); })
BRUME_SCRIPT_CLASS_IMPL(Exception, kCorlib, "System", [](ClassBuilder<Exception>& c) {
    c.Field("_message", &Exception::m_Message, kFieldPrivate)
        .Field("_stackTraceString", &Exception::m_StackTrace, kFieldPrivate)
        .Field("_innerException", &Exception::m_InnerException, kFieldPrivate)
        .Method("get_Message", &Exception::get_Message, kMethodVirtual)
        .Method("get_StackTrace", &Exception::get_StackTrace, kMethodVirtual);
})
#define BRUME_CORLIB_EXCEPTION_IMPL(Name)                                                                              \
    BRUME_SCRIPT_CLASS_IMPL(Name, kCorlib, "System", [](ClassBuilder<Name>&) {})
BRUME_CORLIB_EXCEPTION_IMPL(SystemException)
BRUME_CORLIB_EXCEPTION_IMPL(NullReferenceException)
BRUME_CORLIB_EXCEPTION_IMPL(InvalidOperationException)
BRUME_CORLIB_EXCEPTION_IMPL(IndexOutOfRangeException)
BRUME_CORLIB_EXCEPTION_IMPL(OutOfMemoryException)
BRUME_CORLIB_EXCEPTION_IMPL(MissingMethodException)
BRUME_CORLIB_EXCEPTION_IMPL(NotSupportedException)
BRUME_CORLIB_EXCEPTION_IMPL(InvalidCastException)
BRUME_CORLIB_EXCEPTION_IMPL(ArrayTypeMismatchException)
BRUME_CORLIB_EXCEPTION_IMPL(FormatException)
BRUME_CORLIB_EXCEPTION_IMPL(ArithmeticException)
BRUME_CORLIB_EXCEPTION_IMPL(OverflowException)
BRUME_CORLIB_EXCEPTION_IMPL(ArgumentNullException)
BRUME_CORLIB_EXCEPTION_IMPL(ArgumentOutOfRangeException)
#undef BRUME_CORLIB_EXCEPTION_IMPL
BRUME_SCRIPT_CLASS_IMPL(IOException, kCorlib, "System.IO", [](ClassBuilder<IOException>&) {})
BRUME_SCRIPT_CLASS_IMPL(EndOfStreamException, kCorlib, "System.IO", [](ClassBuilder<EndOfStreamException>&) {})
BRUME_SCRIPT_CLASS_IMPL(ArgumentException, kCorlib, "System", [](ClassBuilder<ArgumentException>& c) {
    c.Field("m_paramName", &ArgumentException::m_ParamName, kFieldPrivate);
})
BRUME_SCRIPT_CLASS_IMPL(List, kCorlib, "System.Collections.Generic", [](ClassBuilder<List>& c) {
    c.Name("List`1")
        .Kind(kKindGenericInstance)
        .Implements(&Plains().iList)
        .Field("_items", &List::m_Items, kFieldPrivate)
        .Field("_size", &List::m_Size, kFieldPrivate)
        .Field("_version", &List::m_Version, kFieldPrivate);
})
BRUME_SCRIPT_CLASS_IMPL(Stream, kCorlib, "System.IO", [](ClassBuilder<Stream>&) {})
BRUME_SCRIPT_CLASS_IMPL(Stack, kCorlib, "System.Collections", [](ClassBuilder<Stack>& c) {
    c.Field("_array", &Stack::m_Array, kFieldPrivate)
        .Field("_size", &Stack::m_Size, kFieldPrivate)
        .Field("_version", &Stack::m_Version, kFieldPrivate);
})

Stack::Stack(int32_t capacity)
{
    if (capacity < 0)
        RaiseNew("System", "ArgumentOutOfRangeException", "Non-negative number required.");
    m_Array = Array::New(Object::StaticClass(), uintptr_t(capacity));
}

void Stack::Push(Object* item)
{
    if (uintptr_t(m_Size) == m_Array->Length())
    {
        Ref<Array> grown = Array::New(Object::StaticClass(), m_Array->Length() == 0 ? 16 : 2 * m_Array->Length());
        for (int32_t i = 0; i < m_Size; ++i)
            grown->SetRef(uintptr_t(i), m_Array->GetRef(uintptr_t(i)));
        m_Array = grown;
    }
    m_Array->SetRef(uintptr_t(m_Size++), item);
    ++m_Version;
}

Object* Stack::Peek() const
{
    if (m_Size == 0)
        RaiseNew("System", "InvalidOperationException", "Stack empty.");
    return m_Array->GetRef(uintptr_t(m_Size - 1));
}

Object* Stack::Pop()
{
    // Raw pointers stay good until the next safe point, so the slot may let
    // go of the object before it is returned.
    Object* item = Peek();
    m_Array->SetRef(uintptr_t(--m_Size), nullptr);
    ++m_Version;
    return item;
}

void Stack::Clear()
{
    for (int32_t i = 0; i < m_Size; ++i)
        m_Array->SetRef(uintptr_t(i), nullptr);
    m_Size = 0;
    ++m_Version;
}

static_assert(sizeof(Array) == 32, "array elements start at byte 32");

// --- strings -------------------------------------------------------------------

namespace
{
constexpr size_t kStringCharsOffset = sizeof(Object) + sizeof(int32_t);
// Never less than the object itself: constructing it may store over its
// padding, which a short string's characters do not reach.
size_t StringAllocationSize(size_t units)
{
    const size_t size = kStringCharsOffset + (units + 1) * sizeof(char16_t);
    return size < sizeof(String) ? sizeof(String) : size;
}
} // namespace

String* String::New(const char16_t* units, int32_t length)
{
    if (length < 0)
        return nullptr;
    void* memory = ::operator new(StringAllocationSize(static_cast<size_t>(length)));
    String* string = new (memory) String();
    string->m_Length = length;
    if (length > 0)
        std::memcpy(string->m_Chars, units, static_cast<size_t>(length) * sizeof(char16_t));
    string->m_Chars[length] = 0;
    Adopt(string);
    return string;
}

String* String::NewUTF8(const char* bytes, size_t byteCount)
{
    if (byteCount > 0x7fffffffu)
        throw std::bad_alloc();
    void* memory = ::operator new(StringAllocationSize(byteCount));
    String* string = new (memory) String();
    string->m_Length = ConvertUTF8ToUTF16(bytes, byteCount, string->m_Chars);
    string->m_Chars[string->m_Length] = 0;
    Adopt(string);
    return string;
}

String* String::NewUTF8(const char* text)
{
    return NewUTF8(text, text != nullptr ? std::strlen(text) : 0);
}

int32_t ConvertUTF8ToUTF16(const char* bytes, size_t byteCount, char16_t* out)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + byteCount;
    int32_t written = 0;
    while (p < end)
    {
        uint32_t c = *p;
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
        if (extra < 0 || end - p <= extra)
        {
            out[written++] = 0xfffd;
            ++p;
            continue;
        }
        uint32_t code = extra == 0 ? c : c & (0x3f >> extra);
        bool ok = true;
        for (int i = 1; i <= extra; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
            {
                ok = false;
                break;
            }
            code = (code << 6) | (p[i] & 0x3f);
        }
        static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || code < kMinimum[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        {
            out[written++] = 0xfffd;
            ++p;
            continue;
        }
        p += extra + 1;
        if (code >= 0x10000)
        {
            code -= 0x10000;
            out[written++] = static_cast<char16_t>(0xd800 + (code >> 10));
            out[written++] = static_cast<char16_t>(0xdc00 + (code & 0x3ff));
        }
        else
            out[written++] = static_cast<char16_t>(code);
    }
    return written;
}

bool ConvertUTF16ToUTF8(const char16_t* units, int32_t length, char* out, size_t* written)
{
    size_t n = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        uint32_t c = units[i];
        if (c >= 0xd800 && c <= 0xdbff)
        {
            if (i + 1 >= length || units[i + 1] < 0xdc00 || units[i + 1] > 0xdfff)
                return false;
            c = 0x10000 + ((c - 0xd800) << 10) + (units[++i] - 0xdc00);
        }
        else if (c >= 0xdc00 && c <= 0xdfff)
            return false;
        if (c < 0x80)
            out[n++] = static_cast<char>(c);
        else if (c < 0x800)
        {
            out[n++] = static_cast<char>(0xc0 | (c >> 6));
            out[n++] = static_cast<char>(0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            out[n++] = static_cast<char>(0xe0 | (c >> 12));
            out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out[n++] = static_cast<char>(0x80 | (c & 0x3f));
        }
        else
        {
            out[n++] = static_cast<char>(0xf0 | (c >> 18));
            out[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out[n++] = static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    *written = n;
    return true;
}

// --- arrays ----------------------------------------------------------------------

namespace
{
// Classes live for the whole process. Made on first use: class
// descriptions of other units may ask for array classes while statics
// are still being initialised.
std::mutex& ArrayClassMutex()
{
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}
std::map<std::pair<ScriptClass*, int32_t>, ScriptClass*>& ArrayClasses()
{
    static auto* classes = new std::map<std::pair<ScriptClass*, int32_t>, ScriptClass*>();
    return *classes;
}
} // namespace

ScriptClass* Array::ClassOf(ScriptClass* element, int32_t rank)
{
    if (element == nullptr || rank < 1)
        return nullptr;
    std::lock_guard<std::mutex> lock(ArrayClassMutex());
    ScriptClass*& klass = ArrayClasses()[{element, rank}];
    if (klass == nullptr)
    {
        klass = new ScriptClass();
        std::string name = std::string(element->name) + (rank == 1 ? "[]" : "[" + std::string(rank - 1, ',') + "]");
        klass->name = strdup(name.c_str());
        klass->nameSpace = element->nameSpace;
        klass->image = element->image;
        klass->parent = Array::StaticClass();
        klass->flags = kClassPublic | kClassSealed;
        klass->kind = kKindArray;
        klass->elementClass = element;
        klass->rank = rank;
        klass->instanceSize = 32;
        klass->byValue = {kTypeSZArray, false, klass};
        klass->byReference = {kTypeSZArray, true, klass};
    }
    return klass;
}

ScriptClass* List::ClassOf(ScriptClass* element)
{
    if (element == nullptr)
        return nullptr;
    ScriptClass* open = List::StaticClass();
    static std::mutex* mutex = new std::mutex();
    static auto& classes = *new std::map<ScriptClass*, ScriptClass*>();
    std::lock_guard<std::mutex> lock(*mutex);
    ScriptClass*& klass = classes[element];
    if (klass == nullptr)
    {
        klass = new ScriptClass(*open);
        klass->elementClass = element;
        klass->byValue = {kTypeClass, false, klass};
        klass->byReference = {kTypeClass, true, klass};
        klass->fields.clear();
        for (ScriptField* field : open->fields)
        {
            ScriptField* copy = new ScriptField(*field);
            copy->parent = klass;
            if (std::strcmp(field->name, "_items") == 0)
                copy->type = &Array::ClassOf(element, 1)->byValue;
            klass->fields.push_back(copy);
        }
    }
    return klass;
}

Array* Array::New(ScriptClass* element, uintptr_t length)
{
    ScriptClass* klass = ClassOf(element, 1);
    if (klass == nullptr || element->valueSize <= 0)
        return nullptr;
    const uintptr_t size = static_cast<uintptr_t>(element->valueSize);
    if (length > (UINTPTR_MAX - 32) / size)
        throw std::bad_alloc();
    void* memory = ::operator new(32 + length * size);
    std::memset(memory, 0, 32 + length * size);
    Array* array = new (memory) Array();
    array->m_Class = klass;
    array->m_Length = length;
    Adopt(array);
    return array;
}

Array::~Array()
{
    ScriptClass* element = m_Class->elementClass;
    if (element->IsValueType())
    {
        // Zeroed memory is a value's null references, so every element ends.
        if (element->destroyValue != nullptr)
            for (uintptr_t i = 0; i < m_Length; ++i)
                element->destroyValue(static_cast<char*>(Data()) + i * uintptr_t(element->valueSize));
        return;
    }
    Object** elements = static_cast<Object**>(Data());
    for (uintptr_t i = 0; i < m_Length; ++i)
        if (elements[i] != nullptr)
            elements[i]->Release();
}

ScriptClass* Array::ElementClass() const
{
    return m_Class->elementClass;
}

int32_t Array::ElementSize() const
{
    return m_Class->elementClass->valueSize;
}

bool Array::HoldsReferences() const
{
    return !m_Class->elementClass->IsValueType();
}

void Array::SetRef(uintptr_t index, Object* object)
{
    Object*& slot = static_cast<Object**>(Data())[index];
    if (object != nullptr)
        object->AddRef();
    Object* old = slot;
    slot = object;
    if (old != nullptr)
        old->Release();
}

// --- System.Type ---------------------------------------------------------------

TypeObject* TypeObject::For(ScriptClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    static std::mutex mutex;
    static std::map<ScriptClass*, TypeObject*>* types = new std::map<ScriptClass*, TypeObject*>();
    std::lock_guard<std::mutex> lock(mutex);
    TypeObject*& type = (*types)[klass];
    if (type == nullptr)
    {
        type = new TypeObject();
        type->m_Class = klass;
        type->AddRef(); // kept for the life of the process
    }
    return type;
}

// --- exceptions ------------------------------------------------------------------

void Raise(Object* exception)
{
    if (exception == nullptr)
        ThrowNullReference();
    throw ScriptException(exception);
}

Exception* NewException(const char* nameSpace, const char* name, const char* message)
{
    ScriptClass* klass = RuntimeCorlibClass(nameSpace, name);
    if (klass == nullptr || !klass->IsSubclassOf(Exception::StaticClass(), false) || klass->factory == nullptr)
        klass = Exception::StaticClass();
    Exception* exception = static_cast<Exception*>(Adopt(klass->factory()));
    exception->m_Message = String::NewUTF8(message != nullptr ? message : "");
    return exception;
}

void RaiseNew(const char* nameSpace, const char* name, const char* message)
{
    Raise(NewException(nameSpace, name, message));
}
} // namespace sys

namespace sys
{
ScriptClass* Object::GetClass() const
{
    return StaticClass();
}
} // namespace sys
