#pragma once
// The classes of "mscorlib.dll" that native code handles directly: strings
// (UTF-16), single-dimension arrays, boxed values, System.Type objects,
// List`1 and the exceptions, with the C++ exception that carries a raised one.
#include <cstdint>
#include <exception>

#include "platform/scripting-runtime/ScriptObject.h"

namespace sys
{
class String : public Object
{
    BRUME_SCRIPT_CLASS(String, Object)
public:
    // Fresh string (count 0) of UTF-16 units or UTF-8 bytes (bad sequences
    // become U+FFFD).
    static String* New(const char16_t* units, int32_t length);
    static String* NewUTF8(const char* bytes, size_t byteCount);
    static String* NewUTF8(const char* text);

    int32_t Length() const { return m_Length; }
    const char16_t* Chars() const { return m_Chars; }
    char16_t* Chars() { return m_Chars; }

private:
    String() = default;
    int32_t m_Length = 0;
    char16_t m_Chars[1]; // m_Length units and a terminating zero
};

// UTF-16 to UTF-8; false (and nothing written) on a lone surrogate. `out`
// holds at least 3 bytes per unit.
bool ConvertUTF16ToUTF8(const char16_t* units, int32_t length, char* out, size_t* written);
// UTF-8 to UTF-16; `out` holds at least one unit per byte; returns the units
// written. Malformed bytes become U+FFFD.
int32_t ConvertUTF8ToUTF16(const char* bytes, size_t byteCount, char16_t* out);

// Single-dimension array: the word at 16 is the array's class (the layout
// leaves it to the runtime), the count at 24, the elements from 32.
class Array : public Object
{
public:
    static ScriptClass* StaticClass();
    ScriptClass* GetClass() const override { return m_Class; }
    ~Array() override;

    // Fresh zeroed array of `length` elements of the class `element`.
    static Array* New(ScriptClass* element, uintptr_t length);
    // The class "Element[]" (rank 1 only).
    static ScriptClass* ClassOf(ScriptClass* element, int32_t rank = 1);

    uintptr_t Length() const { return m_Length; }
    // Shows fewer (or again more) of the elements the array was made with,
    // so a buffer handed to scripts again and again is not reallocated. The
    // caller keeps `length` within the length given to New.
    void SetLength(uintptr_t length) { m_Length = length; }
    ScriptClass* ElementClass() const;
    int32_t ElementSize() const;
    bool HoldsReferences() const;
    void* Data() { return reinterpret_cast<char*>(this) + 32; }
    void* ElementAddress(uintptr_t index) { return static_cast<char*>(Data()) + index * ElementSize(); }
    // Reference elements count their objects.
    Object* GetRef(uintptr_t index) { return static_cast<Object**>(Data())[index]; }
    void SetRef(uintptr_t index, Object* object);

private:
    Array() = default;
    ScriptClass* m_Class = nullptr;
    uintptr_t m_Length = 0;
};

// The class of a value type V (primitives, and value types declared with
// BRUME_SCRIPT_VALUE_TYPE).
template <class V>
struct ValueClass;

#define BRUME_SCRIPT_VALUE_TYPE(V)                                                                                     \
    template <>                                                                                                        \
    struct sys::ValueClass<V>                                                                                          \
    {                                                                                                                  \
        static ::sys::ScriptClass* Get();                                                                             \
    };

#define BRUME_CORLIB_VALUE(V)                                                                                          \
    template <>                                                                                                        \
    struct ValueClass<V>                                                                                               \
    {                                                                                                                  \
        static ScriptClass* Get();                                                                                     \
    };
BRUME_CORLIB_VALUE(bool)
BRUME_CORLIB_VALUE(char16_t)
BRUME_CORLIB_VALUE(int8_t)
BRUME_CORLIB_VALUE(uint8_t)
BRUME_CORLIB_VALUE(int16_t)
BRUME_CORLIB_VALUE(uint16_t)
BRUME_CORLIB_VALUE(int32_t)
BRUME_CORLIB_VALUE(uint32_t)
BRUME_CORLIB_VALUE(int64_t)
BRUME_CORLIB_VALUE(uint64_t)
BRUME_CORLIB_VALUE(float)
BRUME_CORLIB_VALUE(double)
BRUME_CORLIB_VALUE(void*)
#undef BRUME_CORLIB_VALUE

template <class V>
class Boxed : public Object
{
public:
    explicit Boxed(const V& v) : value(v) {}
    ScriptClass* GetClass() const override { return ValueClass<V>::Get(); }
    V value;
};

template <class V>
Object* Box(const V& value)
{
    return Adopt(new Boxed<V>(value));
}

// Address of a boxed value (object + 16).
inline void* Unbox(Object* boxed)
{
    return reinterpret_cast<char*>(boxed) + sizeof(Object);
}

// System.Type: one per class, kept for the life of the process.
class TypeObject : public Object
{
    BRUME_SCRIPT_CLASS(TypeObject, Object)
public:
    static TypeObject* For(ScriptClass* klass);
    ScriptClass* Class() const { return m_Class; }

private:
    ScriptClass* m_Class = nullptr;
};

// Base of attribute classes.
class Attribute : public Object
{
    BRUME_SCRIPT_CLASS(Attribute, Object)
};

class Exception : public Object
{
    BRUME_SCRIPT_CLASS(Exception, Object)
public:
    Ref<String> m_Message;
    Ref<String> m_StackTrace;
    Ref<Exception> m_InnerException;
    String* get_Message() const { return m_Message.Get(); }
    String* get_StackTrace() const { return m_StackTrace.Get(); }
};

#define BRUME_CORLIB_EXCEPTION(Name, Base)                                                                             \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
        BRUME_SCRIPT_CLASS(Name, Base)                                                                                 \
    };
BRUME_CORLIB_EXCEPTION(SystemException, Exception)
BRUME_CORLIB_EXCEPTION(NullReferenceException, SystemException)
BRUME_CORLIB_EXCEPTION(InvalidOperationException, SystemException)
BRUME_CORLIB_EXCEPTION(IndexOutOfRangeException, SystemException)
BRUME_CORLIB_EXCEPTION(OutOfMemoryException, SystemException)
BRUME_CORLIB_EXCEPTION(MissingMethodException, SystemException)
BRUME_CORLIB_EXCEPTION(NotSupportedException, SystemException)
BRUME_CORLIB_EXCEPTION(InvalidCastException, SystemException)
BRUME_CORLIB_EXCEPTION(ArrayTypeMismatchException, SystemException)
BRUME_CORLIB_EXCEPTION(FormatException, SystemException)
BRUME_CORLIB_EXCEPTION(ArithmeticException, SystemException)
BRUME_CORLIB_EXCEPTION(OverflowException, ArithmeticException)
// System.IO
BRUME_CORLIB_EXCEPTION(IOException, SystemException)
BRUME_CORLIB_EXCEPTION(EndOfStreamException, IOException)
#undef BRUME_CORLIB_EXCEPTION

class ArgumentException : public SystemException
{
    BRUME_SCRIPT_CLASS(ArgumentException, SystemException)
public:
    Ref<String> m_ParamName;
};
class ArgumentNullException : public ArgumentException
{
    BRUME_SCRIPT_CLASS(ArgumentNullException, ArgumentException)
};
class ArgumentOutOfRangeException : public ArgumentException
{
    BRUME_SCRIPT_CLASS(ArgumentOutOfRangeException, ArgumentException)
};

// System.Collections.Generic.List`1: items at 16, size at 24, version at 28.
class List : public Object
{
    BRUME_SCRIPT_CLASS(List, Object)
public:
    // The generic instance List<element>: the same object layout, its items
    // typed element[] and `elementClass` set (made once per element class).
    static ScriptClass* ClassOf(ScriptClass* element);
    Ref<Array> m_Items;
    int32_t m_Size = 0;
    int32_t m_Version = 0;
};

// System.Collections.Stack: objects, last in first out; the array grows by
// doubling. Pop and Peek on an empty stack raise InvalidOperationException.
class Stack : public Object
{
    BRUME_SCRIPT_CLASS(Stack, Object)
public:
    Stack() : Stack(16) {}
    explicit Stack(int32_t capacity);
    int32_t get_Count() const { return m_Size; }
    void Push(Object* item);
    Object* Pop();
    Object* Peek() const;
    void Clear();

    Ref<Array> m_Array;
    int32_t m_Size = 0;
    int32_t m_Version = 0;
};

// System.IO.Stream: what the engine's stream callbacks use of it.
class Stream : public Object
{
    BRUME_SCRIPT_CLASS(Stream, Object)
public:
    virtual bool get_CanRead() = 0;
    virtual bool get_CanSeek() = 0;
    // Bytes read into the byte array from the offset.
    virtual int32_t Read(Array* buffer, int32_t offset, int32_t count) = 0;
    // Origin 0 begin, 1 current, 2 end; the new position.
    virtual int64_t Seek(int64_t offset, int32_t origin) = 0;
    virtual int64_t get_Length() = 0;
};

// The C++ carrier of a raised scripting exception. RuntimeInvoke catches it
// into the exception slot; it never crosses a C callback or a thread.
class ScriptException : public std::exception
{
public:
    explicit ScriptException(Object* exception) : m_Exception(exception) {}
    const char* what() const noexcept override { return "scripting exception"; }
    Object* Get() const { return m_Exception.Get(); }

private:
    Ref<Object> m_Exception;
};

[[noreturn]] void Raise(Object* exception);
// A fresh exception of a corlib class ("System", "ArgumentException").
Exception* NewException(const char* nameSpace, const char* name, const char* message);
[[noreturn]] void RaiseNew(const char* nameSpace, const char* name, const char* message);
} // namespace sys
