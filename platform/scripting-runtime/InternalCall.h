#pragma once
// sys::InternalCall<R(A...)>: the scripting side's slot of one internal call.
// The slot is empty until its first call asks the runtime for the full call
// name ("BrumeEngine.Object::SetName(BrumeEngine.Object,System.String)");
// afterwards a call is one load and one indirect call. An unregistered name
// raises MissingMethodException with the full name on every call and leaves
// the slot empty, so a later registration is found. Slots are constant-
// initialised statics and never reset.
//
//   constinit sys::InternalCall<void(sys::Object*, sys::String*)> s_SetName(
//       "BrumeEngine.Object::SetName(BrumeEngine.Object,System.String)");
//   s_SetName(self, name);
#include <atomic>

namespace sys
{
// The registered function of the name, or MissingMethodException (thrown).
const void* ResolveInternalCallOrRaise(const char* fullName);

template <class Signature>
class InternalCall;

template <class R, class... A>
class InternalCall<R(A...)>
{
public:
    using Function = R (*)(A...);

    explicit constexpr InternalCall(const char* fullName) : m_Name(fullName) {}
    InternalCall(const InternalCall&) = delete;
    InternalCall& operator=(const InternalCall&) = delete;

    R operator()(A... arguments) const { return Get()(static_cast<A&&>(arguments)...); }

    Function Get() const
    {
        // Two threads binding at once both resolve and store the same value;
        // relaxed atomics keep that benign in C++ terms.
        const void* function = m_Function.load(std::memory_order_relaxed);
        if (function == nullptr) [[unlikely]]
        {
            function = ResolveInternalCallOrRaise(m_Name);
            m_Function.store(function, std::memory_order_relaxed);
        }
        return reinterpret_cast<Function>(const_cast<void*>(function));
    }
    const char* Name() const { return m_Name; }
    bool IsBound() const { return m_Function.load(std::memory_order_relaxed) != nullptr; }

private:
    const char* m_Name;
    mutable std::atomic<const void*> m_Function{nullptr};
};
} // namespace sys
