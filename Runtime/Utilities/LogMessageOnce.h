#pragma once

#include <cstdint>

// Logs a message only the first time for the same text, mode and object.
// Main thread only. Before the start-up pass has created the key set every
// call logs.
void LogMessageOnce(const char* message, uint32_t mode, int32_t instanceID = 0);
// Lets every message appear once more (scene change clean-up).
void ClearLogMessageOnce();
