#pragma once

// Logs every exception nobody catches (name, reason, call stack) to the
// system log, then hands it to the handler that was installed before, so a
// crash reporter installed earlier keeps working.
void InstallUncaughtExceptionHandler();
