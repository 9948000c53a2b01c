#pragma once
// The one accessor of the game's process-wide managers: class M derives from
// Singleton<M> and every caller reads Singleton<M>::get_Instance(). The
// manager is made at its first read and lives until the process ends (it is
// never freed: managers outlive every scene and are read up to shutdown).
//
// The read after the first is one test and one load: callers read it at every
// use, so there is no lock and no lookup by type. Main thread only.
#include <type_traits>
#include <typeinfo>

namespace sys
{
class Object;
}

namespace game
{
// Raises InvalidOperationException naming the manager whose constructor read
// its own accessor.
[[noreturn]] void RaiseSingletonReentry(const std::type_info& manager);
// A scripting-object manager is counted once and never released.
void KeepSingletonAlive(sys::Object* manager);

template <class T>
class Singleton
{
public:
    static T* get_Instance()
    {
        if (instance != nullptr) [[likely]]
            return instance;
        return Create();
    }

protected:
    Singleton() = default;

private:
    // Out of line so that the fast path above stays small enough to inline.
    [[gnu::noinline]] static T* Create()
    {
        // A constructor that reads its own accessor would otherwise construct
        // again and again until the stack ends: the slot is still empty.
        if (constructing)
            RaiseSingletonReentry(typeid(T));
        constructing = true;
        T* made;
        try
        {
            made = new T();
        }
        catch (...)
        {
            // Nothing is stored: the next read constructs again.
            constructing = false;
            throw;
        }
        constructing = false;
        if constexpr (std::is_base_of_v<sys::Object, T>)
            KeepSingletonAlive(made);
        instance = made;
        return instance;
    }

    static inline T* instance = nullptr;
    static inline bool constructing = false;
};
} // namespace game
