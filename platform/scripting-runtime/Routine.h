#pragma once
// sys::Routine: the return type of C++20 coroutines that scripts run as
// IEnumerator (a coroutine of a behaviour). MoveNext resumes the body up to
// its next co_yield; Current is the last yielded object (null for
// `co_yield nullptr`, a boxed Int32 for an integer). The frame holds its
// owner: a member coroutine of a scripting object keeps that object alive
// while the routine lives. An exception raised in the body comes out of the
// MoveNext that ran it, and the routine is then finished.
//
//   sys::Routine Fader::Fade() { for (int i = 0; i < 10; ++i) co_yield nullptr; }
#include <coroutine>
#include <exception>
#include <type_traits>

#include "platform/scripting-runtime/ScriptObject.h"

namespace sys
{
class Enumerator : public Object
{
    BRUME_SCRIPT_CLASS(Enumerator, Object)
public:
    ~Enumerator() override;
    bool MoveNext();
    Object* get_Current() const { return m_Current.Get(); }
    void Reset(); // raises NotSupportedException
    void Dispose(); // ends the routine and frees its frame
    bool IsFinished() const { return m_Finished; }
    Object* Owner() const { return m_Owner.Get(); }

private:
    friend class Routine;
    std::coroutine_handle<> m_Frame;
    std::exception_ptr* m_Error = nullptr; // the promise's slot
    Ref<Object> m_Current;
    Ref<Object> m_Owner;
    bool m_Finished = false;
};

Object* BoxInt32(int32_t value);

class Routine : public Ref<Enumerator>
{
public:
    Routine() = default;
    explicit Routine(Enumerator* enumerator) : Ref<Enumerator>(enumerator) {}

    struct promise_type
    {
        promise_type() = default;
        // Member coroutines (and free ones whose first argument is a
        // scripting object) hold that object.
        template <class Self, class... Rest>
        explicit promise_type(Self& self, Rest&...)
        {
            // g++ 12 deduces Self as a reference for the object argument.
            using S = std::remove_cvref_t<Self>;
            if constexpr (std::is_base_of_v<Object, S>)
                owner = const_cast<std::remove_const_t<std::remove_reference_t<Self>>*>(&self);
            else if constexpr (std::is_pointer_v<S> && std::is_base_of_v<Object, std::remove_pointer_t<S>>)
                owner = self;
        }

        Routine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(std::nullptr_t) { return Yield(nullptr); }
        std::suspend_always yield_value(Object* value) { return Yield(value); }
        template <class T>
        std::suspend_always yield_value(const Ref<T>& value)
        {
            return Yield(value.Get());
        }
        std::suspend_always yield_value(int value) { return Yield(BoxInt32(value)); }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always Yield(Object* value);

        Enumerator* enumerator = nullptr;
        Object* owner = nullptr;
        std::exception_ptr error;
    };
};
} // namespace sys
