#pragma once
// A stopwatch record: a running flag and the seconds counted since it was
// last started or stopped. Owners add the frame time and compare against
// their own threshold.
namespace game
{
class PlayEvent
{
public:
    // Starts (true) or stops (false); either way the count restarts at 0.
    void SetCode(bool running)
    {
        Code = running;
        Value = 0.0f;
    }
    bool get_Code() const { return Code; }
    void set_Code(bool running) { Code = running; }
    float get_Value() const { return Value; }
    void set_Value(float seconds) { Value = seconds; }
    // Adds the frame's scaled delta time; returns the new count.
    float Tick();

    bool Code = false;
    float Value = 0.0f;
};
} // namespace game
