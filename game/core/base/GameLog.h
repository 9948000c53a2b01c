#pragma once
// The game's log: an in-memory list of records (the log viewer lists them),
// kept by the GameLogBuffer manager and written through the GameLog facade.
// Nothing goes to the engine console or to a file. Main thread only.
#include <cstdint>
#include <initializer_list>

#include "Runtime/Containers/basic_string.h"
#include "game/core/generic/List.h"
#include "game/core/generic/Singleton.h"

namespace game
{
enum GameLogLevel : int32_t
{
    kGameLogInfo = 1,
    kGameLogWarning = 2,
    kGameLogError = 3,
    kGameLogException = 4,
};

struct GLog
{
    int64_t time; // local milliseconds (GameClockNow)
    int32_t level;
    core::string text;

    bool operator==(const GLog& other) const
    {
        return time == other.time && level == other.level && text == other.text;
    }
};

class GameLogBuffer : public Singleton<GameLogBuffer>
{
public:
    GameLogBuffer() : m_Records(NewList<GLog>()) {}

    // The list is trimmed before appending only while it holds more than the
    // capacity, so it settles at capacity + 1 records.
    void Add(const char* text, int32_t level);
    void AddInfo(const char* text) { Add(text, kGameLogInfo); }
    void AddWarning(const char* text) { Add(text, kGameLogWarning); }
    void AddError(const char* text) { Add(text, kGameLogError); }
    // The exception's text form: class, message and stack trace.
    void AddException(sys::Object* exception);
    void Clear() { m_Records->Clear(); }

    int32_t get_Capacity() const { return m_Capacity; }
    void set_Capacity(int32_t capacity) { m_Capacity = capacity; }
    // Oldest first.
    List<GLog>* get_Records() const { return m_Records.Get(); }
    void set_Records(List<GLog>* records) { m_Records = records; }

private:
    int32_t m_Capacity = 100;
    sys::Ref<List<GLog>> m_Records;
};

// The text form of a scripting exception: "Namespace.Class: message" and the
// stack trace on the next line when there is one.
core::string ExceptionText(sys::Object* exception);

struct GameLog
{
    using Args = std::initializer_list<sys::Object*>;

    static void Info(const char* text) { GameLogBuffer::get_Instance()->AddInfo(text); }
    static void Warning(const char* text) { GameLogBuffer::get_Instance()->AddWarning(text); }
    // Never raises.
    static void Error(const char* text) { GameLogBuffer::get_Instance()->AddError(text); }
    static void Exception(sys::Object* exception) { GameLogBuffer::get_Instance()->AddException(exception); }
    // Composite formatting ("{0}", "{1}" ...); a bad format raises the
    // formatter's error to the caller.
    static void InfoFormat(const char* format, Args args);
    static void WarningFormat(const char* format, Args args);
    static void ErrorFormat(const char* format, Args args);
    static bool IsDebugBuild();
    // Callers mark the spot after an error; nothing else happens.
    template <class T>
    static T Break(T value)
    {
        return value;
    }
    template <class... A>
    static void NoOp(const A&...)
    {
    }
};
} // namespace game
