#pragma once
// Application events the shell raises at any moment and the engine handles
// on its own schedule: DeliverApplicationEvents once per frame from the
// player loop, DeliverUIRequests from the shell's repaint before each frame.
// Main thread only.

void FlagScriptCallbackPending();
void FlagResignActive();
void FlagBecomeActive();
void FlagDisplayListChanged();
void FlagHideHomeButtonChanged();
void FlagDeferSystemGesturesChanged();
bool IsResignActivePending();
bool IsBecomeActivePending();

// Runs what DeliverApplicationEvents does for a display-list change.
void SetDisplayListChangedHandler(void (*handler)());

// In order, each flag cleared before its action: the display-list change,
// the script callback, "OnApplicationPause" true on resign, false on become
// active (to all active game objects).
void DeliverApplicationEvents();
// Shows the keyboard when asked, then sends the two shell notices; each once.
void DeliverUIRequests();
