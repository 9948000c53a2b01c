#pragma once
// The C++ peer of script coroutine benchmarks: a C++20 coroutine that counts
// a step and suspends, forever, resumed by its handle.
#include <coroutine>
#include <cstddef>

struct BenchHandleLoop
{
    struct promise_type
    {
        BenchHandleLoop get_return_object()
        {
            return BenchHandleLoop{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(std::nullptr_t) { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> handle;
};

// Adds one to *steps at every resume.
inline BenchHandleLoop BenchSpin(int* steps)
{
    for (;;)
    {
        ++*steps;
        co_yield nullptr;
    }
}
