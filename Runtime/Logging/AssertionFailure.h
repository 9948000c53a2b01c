#pragma once

#include <stdexcept>
#include <string>

// Thrown by a failed assertion while SetAssertionsThrow(true) is in force
// (tests use it to check contracts without ending the process).
class AssertionFailure : public std::logic_error
{
public:
    explicit AssertionFailure(const std::string& message) : std::logic_error(message) {}
};
