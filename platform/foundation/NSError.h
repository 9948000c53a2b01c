#pragma once

#include <string>

// An error the platform reports to a callback.
struct NSError
{
    std::string domain;
    int code = 0;
    // Empty when the error carries no description.
    std::string localizedDescription;
};
