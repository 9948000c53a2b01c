#pragma once

// The application loop. It runs the application with the delegate class of
// the given name and returns only when the application ends.
int UIApplicationMain(int argc, char* argv[], const char* principalClassName, const char* delegateClassName);

// The shared application's idle timer: while disabled the device never dims
// or sleeps for lack of touches. Enabled at start.
bool UIApplicationIsIdleTimerDisabled();
void UIApplicationSetIdleTimerDisabled(bool disabled);
