#pragma once

// The system log: one line per call on the standard error stream, written
// with a single write so lines from several threads never interleave.

#include <cstdarg>

void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void NSLogv(const char* format, va_list arguments);
